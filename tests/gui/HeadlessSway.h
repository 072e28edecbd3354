#pragma once

// A real sway compositor without a screen (wlroots' headless backend, pixman renderer) for the
// sway and swaybg backends. sway refuses to run as root, so under root it runs as "nobody"; the
// folder it gets must then be readable by everyone. While it runs, this process's SWAYSOCK,
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR point at it (for the backends and their programs).

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "TestProcess.h"
#include "platform/linux/ProgramRun.h"

namespace murivo {

class HeadlessSway {
public:
    static bool Installed() {
        std::string version;
        return RunProgram({"sway", "--version"}, std::chrono::seconds(10), &version).Succeeded();
    }

    // `ownBackground`: a picture (a plain path) for sway's own background from the start, as the
    // default configuration sets one; none when empty. The configuration also has a variable, as
    // most do, which sway replaces in commands.
    explicit HeadlessSway(const std::filesystem::path& dir,
                          const std::filesystem::path& ownBackground = {})
        : m_run(dir / "run") {
        namespace fs = std::filesystem;
        std::vector<std::string> argv = {"sway", "-c", (dir / "sway.config").native()};
        std::ofstream config(dir / "sway.config");
        config << "set $mod Mod4\n";
        if (!ownBackground.empty())
            config << "output * bg " << ownBackground.native() << " fill\n";
        config.close();
        fs::create_directories(m_run);
        fs::permissions(m_run, fs::perms::owner_all);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                return;
            fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
            if (chown(m_run.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                return;
            argv.insert(argv.begin(),
                        {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                         "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        }
        m_sway = std::make_unique<TestProcess>(
            argv,
            std::vector<std::pair<std::string, std::optional<std::string>>>{
                {"XDG_RUNTIME_DIR", m_run.native()},
                {"HOME", dir.native()},
                {"WLR_BACKENDS", "headless"},
                {"WLR_RENDERER", "pixman"},
                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"DISPLAY", std::nullopt},
                {"SWAYSOCK", std::nullopt}},
            (dir / "sway.log").native());
        // Ready once both of its sockets are there.
        WaitUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(m_run)) {
                    const std::string name = entry.path().filename();
                    if (name.rfind("sway-ipc.", 0) == 0)
                        m_ipc = entry.path();
                    else if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                        m_display = name;
                }
                return !m_ipc.empty() && !m_display.empty();
            },
            std::chrono::seconds(15));
        if (!IsRunning())
            return;
        for (const char* name : {"SWAYSOCK", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("SWAYSOCK", m_ipc.c_str(), 1);
        setenv("WAYLAND_DISPLAY", m_display.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_run.c_str(), 1);
    }
    ~HeadlessSway() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool IsRunning() const { return m_sway && !m_ipc.empty() && !m_display.empty(); }
    pid_t Pid() const { return m_sway ? m_sway->Pid() : -1; }

    // The colour at the middle of the screen, from a screenshot (grim); nullopt without one.
    std::optional<QRgb> CentrePixel() const {
        const std::string shot = (m_run.parent_path() / "shot.png").native();
        std::string output;
        if (!RunProgram({"grim", shot}, std::chrono::seconds(10), &output).Succeeded())
            return std::nullopt;
        const QImage image(QString::fromStdString(shot));
        if (image.isNull())
            return std::nullopt;
        return image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
    }

    // The colour at (x, y) of the whole layout, read by grim from that one pixel (a few
    // milliseconds, so the screen can be sampled every 20 ms); nullopt without one.
    static std::optional<QRgb> PixelAt(int x, int y) {
        std::string ppm;
        const std::string region = std::to_string(x) + "," + std::to_string(y) + " 1x1";
        if (!RunProgram({"grim", "-g", region, "-t", "ppm", "-"}, std::chrono::seconds(10), &ppm)
                 .Succeeded() ||
            ppm.size() < 3)
            return std::nullopt;
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(ppm[i]); };
        const size_t end = ppm.size();
        return qRgb(byte(end - 3), byte(end - 2), byte(end - 1)) & 0xffffff;
    }

    // Adds a headless output (placed right of the others); true when sway did.
    static bool CreateOutput() {
        std::string reply;
        return RunProgram({"swaymsg", "create_output"}, std::chrono::seconds(10), &reply)
                   .Succeeded() &&
               reply.find("\"success\": true") != std::string::npos;
    }

private:
    std::filesystem::path m_run;
    std::unique_ptr<TestProcess> m_sway;
    std::filesystem::path m_ipc;
    std::string m_display;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace murivo
