// The backends that start a desktop's own program (pcmanfm-qt, pcmanfm, hyprctl), against
// recording stand-ins put first on PATH: they show the exact argument bytes (the real programs
// keep a picture's name in their own way, or not at all for bytes that are not UTF-8) and can
// fail on demand. The real pcmanfm and pcmanfm-qt are driven by the e2e tests
// test_lxde_desktop.py and test_lxqt_desktop.py; hyprland does not run without a GPU.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "platform/DesktopEntryExec.h"
#include "platform/linux/HyprpaperWallpaper.h"
#include "platform/linux/LxqtDesktopMode.h"
#include "platform/linux/PcmanfmWallpaper.h"

using murivo::HyprpaperWallpaper;
using murivo::LxqtDesktopMode;
using murivo::PcmanfmWallpaper;
using murivo::QuoteArgument;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Each name sets its own trap: runs of spaces, a dash that looks like an option, quotes, a command
// substitution, a backslash, the comma that hyprpaper uses as a separator, a # and a byte that is
// not UTF-8. The space after \xff also ends the escape, which would otherwise take in any hex
// digits that follow.
const std::vector<std::string> kAwkwardNames = {
    "a b  c.jpg",      "-leading-dash.jpg",    "q'u\"o`te`.jpg", "$(touch PWNED) $HOME.jpg",
    "back\\slash.jpg", "comma,semi;colon.jpg", "바다 #1.jpg",    "raw\xff name.jpg",
};

// Gives each test its own folder with a bin directory at the front of PATH. A test puts programs
// there with StandIn, applies a picture, then compares Calls() with the arguments it expects.
class DesktopProgramWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.IsValid());
        fs::create_directories(Bin());
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", (Bin().native() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        unsetenv("MURIVO_FAKE_EXIT");
        unsetenv("MURIVO_FAKE_FAIL_ON");
    }

    fs::path Bin() const { return m_dir.Path() / "bin"; }
    fs::path CallsFile() const { return m_dir.Path() / "calls"; }

    // A stand-in `name` that records its arguments (each NUL-terminated, one more NUL after the
    // last), prints "ok" unless its second argument (a hyprpaper request) is MURIVO_FAKE_FAIL_ON,
    // and exits with MURIVO_FAKE_EXIT (0 when unset).
    void StandIn(const std::string& name) const {
        const fs::path script = Bin() / name;
        // The path is pasted into shell text, so it is quoted as one word.
        const std::string calls = QuoteArgument(CallsFile().native());
        // "$@" in quotes keeps each argument whole, spaces included. The printed answer and the
        // exit status are set separately, so a test can make either one fail while the other looks
        // fine.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> " << calls
                              << "\nprintf '\\0' >> " << calls << "\n"
                              << "if [ \"$2\" = \"${MURIVO_FAKE_FAIL_ON:-}\" ]; then\n"
                              << "  echo \"$2 failed\"\nelse\n  echo ok\nfi\n"
                              << "exit \"${MURIVO_FAKE_EXIT:-0}\"\n";
        // The temporary stream closed at the end of the statement above, so the script is complete
        // on disk before it can be run.
        fs::permissions(script, fs::perms::owner_all);
    }

    // Each recorded call's arguments, without the program name.
    std::vector<Words> Calls() const {
        // If nothing was called there is no file; the stream then yields no text and the result is
        // an empty list.
        std::ifstream in(CallsFile(), std::ios::binary);
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        std::vector<Words> calls;
        Words current;
        for (size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos;
             start = end + 1) {
            // Two NULs in a row end a call. Arguments "a" and "b" are stored as a, NUL, b, NUL,
            // NUL: the first two finds add words, and the third has end equal to start and closes
            // the call. This relies on no recorded argument being empty.
            if (end == start) {
                calls.push_back(current);
                current.clear();
            } else {
                current.push_back(all.substr(start, end - start));
            }
        }
        return calls;
    }

    // The content is no real image, so these tests need backends that pass on the path without
    // decoding. Asking for the same name again rewrites the file and returns the same path.
    fs::path Picture(const std::string& name) const {
        const fs::path path = m_dir.Path() / name;
        std::ofstream(path) << "picture";
        return path;
    }

    TestFolder m_dir;
    std::string m_oldPath;
};

// Both variants run for every name, so the recorded calls must come in the same order: pcmanfm-qt
// with its path joined to the option by "=", then pcmanfm with the path as a separate argument.
TEST_F(DesktopProgramWallpaperTest, PcmanfmProgramsGetThePathAsOneArgument) {
    StandIn("pcmanfm-qt");
    StandIn("pcmanfm");
    for (const std::string& name : kAwkwardNames) {
        const std::string path = Picture(name).native();
        SCOPED_TRACE(name);
        fs::remove(CallsFile());
        EXPECT_TRUE(PcmanfmWallpaper(PcmanfmWallpaper::Variant::kLxqt).Apply(path));
        EXPECT_TRUE(PcmanfmWallpaper(PcmanfmWallpaper::Variant::kLxde).Apply(path));
        // No LXQt desktop runs here to tell its mode, so the picture is stretched to show.
        EXPECT_EQ(Calls(),
                  (std::vector<Words>{{"--set-wallpaper=" + path, "--wallpaper-mode=stretch"},
                                      {"--set-wallpaper", path}}));
    }
    // A relative name reaches the desktop as a full path: it runs in another folder.
    const fs::path previous = fs::current_path();
    // The folder is changed for the whole process. The result is kept in a variable and checked
    // only after the old folder is back, so a failed check cannot leave other tests in the wrong
    // place.
    fs::current_path(m_dir.Path());
    fs::remove(CallsFile());
    const bool applied =
        PcmanfmWallpaper(PcmanfmWallpaper::Variant::kLxde).Apply("-leading-dash.jpg");
    fs::current_path(previous);
    EXPECT_TRUE(applied);
    EXPECT_EQ(Calls(), (std::vector<Words>{{"--set-wallpaper", Picture("-leading-dash.jpg")}}));
    EXPECT_FALSE(fs::exists(m_dir.Path() / "PWNED"));
}

// Takes each variant through a missing program, a failing one and a missing picture. The success
// at the end shows that the failures came from those causes and not from the setup.
TEST_F(DesktopProgramWallpaperTest, PcmanfmFailuresAreReported) {
    const fs::path picture = Picture("a.jpg");
    for (const auto variant :
         {PcmanfmWallpaper::Variant::kLxqt, PcmanfmWallpaper::Variant::kLxde}) {
        SCOPED_TRACE(PcmanfmWallpaper::ProgramOf(variant));
        fs::remove(Bin() / PcmanfmWallpaper::ProgramOf(variant));
        // Not installed: the machine's own PATH may hold the real program, so only ours counts.
        setenv("PATH", Bin().c_str(), 1);
        EXPECT_FALSE(PcmanfmWallpaper(variant).Apply(picture)) << "not installed";
        setenv("PATH", (Bin().native() + ":" + m_oldPath).c_str(), 1);
        StandIn(PcmanfmWallpaper::ProgramOf(variant));
        setenv("MURIVO_FAKE_EXIT", "1", 1);
        EXPECT_FALSE(PcmanfmWallpaper(variant).Apply(picture)) << "exit status 1";
        unsetenv("MURIVO_FAKE_EXIT");
        EXPECT_FALSE(PcmanfmWallpaper(variant).Apply(m_dir.Path() / "missing.jpg"));
        EXPECT_TRUE(PcmanfmWallpaper(variant).Apply(picture));
    }
}

TEST_F(DesktopProgramWallpaperTest, HyprpaperPreloadsShowsAndUnloads) {
    StandIn("hyprctl");
    for (const std::string& name : kAwkwardNames) {
        const std::string path = Picture(name).native();
        SCOPED_TRACE(name);
        fs::remove(CallsFile());
        EXPECT_TRUE(HyprpaperWallpaper().Apply(path));
        // The order matters: a picture is preloaded before it is shown, and unused ones are
        // unloaded only after the switch. Nothing before the comma in the second request means no
        // particular monitor is named.
        EXPECT_EQ(Calls(), (std::vector<Words>{{"hyprpaper", "preload", path},
                                               {"hyprpaper", "wallpaper", "," + path},
                                               {"hyprpaper", "unload", "unused"}}));
    }
    // hyprpaper reads one request per line.
    fs::remove(CallsFile());
    // A newline in the name would split the request in two, so it must be refused before hyprctl
    // is started at all; the empty call list checks that.
    EXPECT_FALSE(HyprpaperWallpaper().Apply(Picture("new\nline.jpg")));
    EXPECT_TRUE(Calls().empty());
}

// Each request must both exit with 0 and answer ok, and the first failure that matters ends the
// sequence. The call counts show where it stopped.
TEST_F(DesktopProgramWallpaperTest, HyprpaperMustAnswerOk) {
    StandIn("hyprctl");
    const fs::path picture = Picture("a.jpg");
    const struct {
        const char* what;
        const char* failOn; // the request hyprpaper refuses
        const char* exit;
        bool applied;
        // With "wallpaper" refused, preload passes and the second call answers "wallpaper failed",
        // so there are 2 calls and no unload. A refused unload still counts as applied, because
        // the picture is already showing.
        size_t calls;
    } cases[] = {
        {"all ok", "", "0", true, 3},
        {"preload refused", "preload", "0", false, 1},
        {"wallpaper refused", "wallpaper", "0", false, 2},
        {"only the clean-up failed", "unload", "0", true, 3},
        {"hyprctl failed", "", "1", false, 1},
    };
    for (const auto& c : cases) {
        fs::remove(CallsFile());
        setenv("MURIVO_FAKE_FAIL_ON", c.failOn, 1);
        setenv("MURIVO_FAKE_EXIT", c.exit, 1);
        EXPECT_EQ(HyprpaperWallpaper().Apply(picture), c.applied) << c.what;
        EXPECT_EQ(Calls().size(), c.calls) << c.what;
    }
    fs::remove(Bin() / "hyprctl");
    EXPECT_FALSE(HyprpaperWallpaper().Apply(picture)) << "no hyprctl";
}

TEST_F(DesktopProgramWallpaperTest, LxqtModeComesFromTheProfileItRunsWith) {
    EXPECT_EQ(LxqtDesktopMode::ProfileOf({"pcmanfm-qt", "--desktop"}), "default");
    EXPECT_EQ(LxqtDesktopMode::ProfileOf({"pcmanfm-qt", "--desktop", "--profile=lxqt"}), "lxqt");
    EXPECT_EQ(LxqtDesktopMode::ProfileOf({"pcmanfm-qt", "-p", "mine", "--desktop"}), "mine");
    EXPECT_EQ(LxqtDesktopMode::ProfileOf({"pcmanfm-qt", "--profile", "x y"}), "x y");

    const fs::path user = m_dir.Path() / "user";
    const fs::path system = m_dir.Path() / "system";
    const auto write = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    write(user / "pcmanfm-qt/lxqt/settings.conf",
          "[System]\nWallpaperMode=tile\n\n[Desktop]\nBgColor=#000000\n WallpaperMode = fit \n");
    write(system / "pcmanfm-qt/lxqt/settings.conf", "[Desktop]\nWallpaperMode=zoom\n");
    write(system / "pcmanfm-qt/other/settings.conf", "[Desktop]\nWallpaperMode=center\n");
    write(user / "pcmanfm-qt/default/settings.conf", "[Desktop]\nWallpaperMode=none\n");
    setenv("XDG_CONFIG_HOME", user.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", ("/nonexistent:" + system.native()).c_str(), 1);
    EXPECT_EQ(LxqtDesktopMode::ModeOf("lxqt"), "fit") << "the user's own file first";
    EXPECT_EQ(LxqtDesktopMode::ModeOf("other"), "center") << "then the system's";
    EXPECT_EQ(LxqtDesktopMode::ModeOf("default"), "none");
    EXPECT_EQ(LxqtDesktopMode::ModeOf("missing"), "");
    // A profile folder of the user's own without the file (as after a first log-in): pcmanfm-qt
    // then runs on its built-in defaults, whatever the system's file says.
    fs::create_directories(user / "pcmanfm-qt/other");
    EXPECT_EQ(LxqtDesktopMode::ModeOf("other"), "");
    // The picture it holds, as QSettings wrote it.
    write(user / "pcmanfm-qt/mine/settings.conf",
          R"([Desktop]
Wallpaper="/a, b/\\x\xbc14\xb2e4//c.jpg"
WallpaperMode=stretch
)");
    EXPECT_EQ(LxqtDesktopMode::WallpaperOf("mine"), "/a, b/\\x바다//c.jpg");
    EXPECT_EQ(LxqtDesktopMode::WallpaperOf("lxqt"), "");
    EXPECT_EQ(LxqtDesktopMode::ModeOf("../pcmanfm-qt/lxqt"), "") << "a profile is one folder";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");

    for (const char* mode : {"stretch", "fit", "center", "tile", "zoom"})
        EXPECT_TRUE(LxqtDesktopMode::ShowsPicture(mode)) << mode;
    for (const char* mode : {"none", "color", "", "Zoom"})
        EXPECT_FALSE(LxqtDesktopMode::ShowsPicture(mode)) << mode;
}

} // namespace
