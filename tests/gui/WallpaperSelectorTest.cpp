/*
 * Checks which wallpaper backend is chosen for a session, from the outside in. The first test runs
 * the choice against real environment variables in a forked child. The second hands it a
 * SessionProbe made of two lambdas, so desktop, search path and bus services become plain table
 * data. The third tries the bus and program lookups that such a probe relies on, against a private
 * bus and real files. Both tables compare the setter's Name() and write a null setter as "none".
 * Each test declares its TestFolder first, so the folder outlives the sockets and buses that use
 * paths inside it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ForkedChild.h"
#include "GnomeOnlySchemas.h"
#include "PrivateBus.h"
#include "TestFolder.h"
#include "platform/linux/SessionProbe.h"
#include "platform/linux/WallpaperSelector.h"

using murivo::EnvChanges;
using murivo::RunForked;
namespace fs = std::filesystem;

namespace {

TEST(WallpaperSelectorTest, DetectedDesktopWithoutItsSchemaFallsBackToX11) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const std::string gnomeOnly = murivo::GnomeOnlyDataDir(dir.Path().native());
    // Rows with this directory use the schemas installed on the machine, so the GNOME and Cinnamon
    // rows need those to be present.
    const std::string system = "/usr/share";
    const std::optional<std::string> unset;

    // A detected desktop has to prove its schema, while one named in the settings does not. MATE
    // with gnomeOnly gives "x11" on display :99 and "none" without a display, yet wallpaper "mate"
    // with the same directory stays "mate".
    const struct {
        const char* what;
        std::string wallpaper;
        std::string command;
        std::optional<std::string> desktop; // XDG_CURRENT_DESKTOP
        std::optional<std::string> display;
        std::string dataDirs;
        std::string backend; // Name() of the setter, "none" for null
    } cases[] = {
        {"GNOME with its schema", "auto", "", "ubuntu:GNOME", ":99", system, "gnome"},
        {"Cinnamon with its schema", "auto", "", "X-Cinnamon", unset, system, "cinnamon"},
        {"MATE without its schema", "auto", "", "MATE", ":99", gnomeOnly, "x11"},
        {"MATE without its schema or a display", "auto", "", "MATE", unset, gnomeOnly, "none"},
        {"MATE named in the settings is kept", "mate", "", "GNOME", ":99", gnomeOnly, "mate"},
        {"the user's command", "auto", "true %f", "GNOME", ":99", system, "command"},
        {"unknown desktop, a display", "auto", "", "Enlightenment", ":99", system, "x11"},
        {"nothing at all", "auto", "", unset, unset, system, "none"},
    };
    for (const auto& c : cases) {
        // GSettings also looks for schemas in XDG_DATA_HOME and GSETTINGS_SCHEMA_DIR, so the first
        // points at a folder that is never created and the second is cleared. Otherwise a schema
        // from the developer's own account could change the result of a row.
        const EnvChanges env = {{"XDG_CURRENT_DESKTOP", c.desktop},
                                {"DESKTOP_SESSION", unset},
                                {"DISPLAY", c.display},
                                {"XDG_DATA_DIRS", c.dataDirs},
                                {"XDG_DATA_HOME", dir.Path().native() + "/none"},
                                {"GSETTINGS_SCHEMA_DIR", unset}};
        // GLib builds its default schema source once per process and keeps it, so each row needs a
        // fresh process to see its own XDG_DATA_DIRS.
        const auto outcome = RunForked(env, [&] {
            murivo::PlatformSettings settings;
            settings.wallpaper = c.wallpaper;
            settings.wallpaperCommand = c.command;
            const auto setter = murivo::CreateWallpaperSetter(settings);
            return setter ? setter->Name() : std::string("none");
        });
        // The output means something only if the child ended properly, so this is checked before
        // the name is compared.
        ASSERT_TRUE(outcome.Ok()) << c.what << ": signal " << outcome.signal;
        EXPECT_EQ(outcome.output, c.backend) << c.what;
    }
}

// A listening Unix socket at `path`, like the one sway offers; closed with this object.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) : m_fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds. std::string::copy writes no
        // terminator, so the final zero comes from the zeroed struct.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // The order matters: a socket must be bound before it can listen, and the first failure
        // skips the rest. Nothing here calls accept, because the kernel completes a client's
        // connect() into the backlog by itself.
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 1) != 0)
            m_ok = false;
    }
    ~ListeningSocket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_ok && m_fd >= 0; }

private:
    int m_fd;
    bool m_ok = true;
};

TEST(WallpaperSelectorTest, DesktopsFallBackAlongTheTableWhenTheirServiceIsMissing) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    // Programs the probe can find: one folder per set of installed tools.
    const auto tools = [&](const std::string& name, std::initializer_list<const char*> programs) {
        const fs::path bin = dir.Path() / name;
        fs::create_directories(bin);
        for (const char* program : programs) {
            // The stream is a temporary, so the file is closed before its permissions change. The
            // execute bit is what makes it count as a program.
            std::ofstream(bin / program) << "#!/bin/sh\n";
            fs::permissions(bin / program, fs::perms::owner_all);
        }
        return bin.native();
    };
    const std::string all = tools("all", {"pcmanfm-qt", "pcmanfm", "swaymsg", "swaybg", "hyprctl"});
    // An empty list still creates the folder, so PATH names a real directory with nothing in it.
    const std::string none = tools("none", {});
    const std::string live = (dir.Path() / "sway.sock").native();
    const ListeningSocket swaySocket(live);
    ASSERT_TRUE(swaySocket.Ok());
    // This path exists but nothing listens on it, so the "socket is gone" row passes only if the
    // choice rests on more than the file being there.
    const std::string dead = (dir.Path() / "gone.sock").native();
    std::ofstream(dead) << ""; // a plain file where the socket was

    const std::set<std::string> everyService = {"org.kde.plasmashell", "org.xfce.Xfconf",
                                                "org.freedesktop.portal.Desktop"};
    const std::set<std::string> portalOnly = {"org.freedesktop.portal.Desktop"};
    const std::set<std::string> noService;
    using Env = std::map<std::string, std::string>;
    const Env x11 = {{"DISPLAY", ":5"}};
    // DISPLAY is set here too, as under Xwayland. KDE without Plasma must then end at "none",
    // which shows that a display alone does not lead to "x11" in a Wayland session.
    const Env wayland = {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":5"}};
    // Rows for one desktop take away one thing at a time. With a live socket sway gives "sway",
    // with a dead one "swaybg", and with no tools but a portal "portal". The last three rows name
    // a backend outright and keep it although its service or tool is missing or the desktop
    // differs.
    const struct {
        const char* what;
        std::string wallpaper;
        std::string desktop; // XDG_CURRENT_DESKTOP
        Env more;
        std::string path;
        std::set<std::string> services;
        std::string backend; // Name() of the setter, "none" for null
    } cases[] = {
        {"KDE with Plasma", "auto", "KDE", x11, all, everyService, "kde"},
        {"KDE without Plasma on X11", "auto", "KDE", x11, all, portalOnly, "x11"},
        {"KDE without Plasma on Wayland", "auto", "KDE", wayland, all, noService, "none"},
        {"XFCE with xfconf", "auto", "XFCE", x11, all, everyService, "xfce"},
        {"XFCE without xfconf", "auto", "XFCE", x11, all, noService, "x11"},
        {"LXQt", "auto", "LXQt", x11, all, noService, "lxqt"},
        {"LXQt without pcmanfm-qt", "auto", "LXQt", x11, none, noService, "x11"},
        {"LXDE", "auto", "LXDE", x11, all, noService, "lxde"},
        {"sway",
         "auto",
         "sway",
         {{"SWAYSOCK", live}, {"WAYLAND_DISPLAY", "w"}},
         all,
         noService,
         "sway"},
        {"sway whose socket is gone",
         "auto",
         "sway",
         {{"SWAYSOCK", dead}, {"WAYLAND_DISPLAY", "w"}},
         all,
         noService,
         "swaybg"},
        {"sway without tools, portal",
         "auto",
         "",
         {{"SWAYSOCK", dead}, {"WAYLAND_DISPLAY", "w"}},
         none,
         portalOnly,
         "portal"},
        {"river", "auto", "river", {{"WAYLAND_DISPLAY", "w"}}, all, noService, "swaybg"},
        {"Hyprland", "auto", "Hyprland", {{"WAYLAND_DISPLAY", "w"}}, all, noService, "hyprland"},
        {"Hyprland without hyprctl",
         "auto",
         "Hyprland",
         {{"WAYLAND_DISPLAY", "w"}},
         none,
         portalOnly,
         "portal"},
        {"unknown Wayland desktop", "auto", "Foo", wayland, all, portalOnly, "portal"},
        {"unknown Wayland desktop, no portal", "auto", "Foo", wayland, all, noService, "none"},
        {"unknown X11 desktop", "auto", "Foo", x11, all, everyService, "x11"},
        {"named kde is kept without Plasma", "kde", "GNOME", x11, none, noService, "kde"},
        {"named portal on X11", "portal", "XFCE", x11, none, everyService, "portal"},
        {"named swaybg", "swaybg", "", x11, none, noService, "swaybg"},
    };
    for (const auto& c : cases) {
        Env environment = c.more;
        environment["XDG_CURRENT_DESKTOP"] = c.desktop;
        environment["PATH"] = c.path;
        const murivo::SessionProbe probe{
            [&](const char* name) {
                // A variable absent from the map reads as an empty string, so the host's own
                // environment never reaches these rows.
                const auto found = environment.find(name);
                return found == environment.end() ? std::string() : found->second;
            },
            [&](const std::string& busName) { return c.services.count(busName) > 0; }};
        murivo::PlatformSettings settings;
        settings.wallpaper = c.wallpaper;
        const auto setter = murivo::CreateWallpaperSetter(settings, probe);
        EXPECT_EQ(setter ? setter->Name() : std::string("none"), c.backend) << c.what;
    }
}

TEST(WallpaperSelectorTest, LiveProbeSeesOwnedAndStartableBusNamesAndPrograms) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const fs::path services = dir.Path() / "services";
    fs::create_directories(services);
    // Written before the bus is created, so the entry is there when services are loaded. Its
    // program exits at once without taking the name, so the name can only be reported as
    // startable, not as owned.
    std::ofstream(services / "org.murivo.Startable.service")
        << "[D-BUS Service]\nName=org.murivo.Startable\nExec=/bin/false\n";
    murivo::PrivateBus bus(services.native());
    ASSERT_TRUE(bus.IsValid());
    QDBusConnection owner = bus.Connect();
    ASSERT_TRUE(owner.registerService("org.murivo.Owned"));
    // A second connection asks, so the owned name is seen through the bus and not from the
    // connection that holds it.
    const QDBusConnection asker = bus.Connect();
    EXPECT_TRUE(murivo::BusOffersName(asker, "org.murivo.Owned"));
    EXPECT_TRUE(murivo::BusOffersName(asker, "org.murivo.Startable"));
    EXPECT_FALSE(murivo::BusOffersName(asker, "org.murivo.Absent"));
    EXPECT_FALSE(murivo::BusOffersName(QDBusConnection(QString()), "org.murivo.Owned"))
        << "no connection";

    const fs::path bin = dir.Path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "tool") << "#!/bin/sh\n";
    fs::permissions(bin / "tool", fs::perms::owner_all);
    std::ofstream(bin / "plain") << "not executable";
    // A directory normally carries execute bits as well, so testing for those alone would wrongly
    // accept this entry as a program.
    fs::create_directories(bin / "folder");
    murivo::SessionProbe probe = murivo::LiveSessionProbe();
    const std::string path = "/nonexistent:" + bin.native();
    // Only the variable lookup is replaced. The lambda refers to `path`, which must outlive the
    // probe, and the missing first directory shows that the search moves on to the next entry.
    probe.env = [&](const char* name) { return std::string(name) == "PATH" ? path : ""; };
    EXPECT_EQ(probe.FindProgram("tool"), (bin / "tool").native());
    EXPECT_FALSE(probe.HasProgram("plain"));
    EXPECT_FALSE(probe.HasProgram("folder"));
    EXPECT_FALSE(probe.HasProgram("murivo-no-such-tool"));
    // A full path is accepted as it stands, without being looked up along PATH.
    EXPECT_TRUE(probe.HasProgram((bin / "tool").native()));
}

} // namespace
