// The sway backend (swaymsg) and the swaybg backend against a real headless sway.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSway.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/SwaybgWallpaper.h"

using murivo::HeadlessSway;
using murivo::SwaybgWallpaper;
using murivo::SwayWallpaper;
using murivo::WaitUntil;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr QRgb kRed = 0xff0000;
constexpr QRgb kGreen = 0x00ff00;
constexpr QRgb kBlue = 0x0000ff;

std::vector<std::string> CommandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(in, word, '\0');)
        words.push_back(word);
    return words;
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')'); // the command name may hold blanks
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

// The pictures the swaybg processes that sway started are drawing (their -i arguments). sway
// starts them through a second fork, so they are the ones that are not ours.
std::vector<std::string> SwaybgPictures() {
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        const auto words = CommandLine(pid);
        if (words.empty() || fs::path(words[0]).filename() != "swaybg" || ParentOf(pid) == getpid())
            continue;
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] == "-i")
                pictures.push_back(words[i + 1]);
        }
    }
    return pictures;
}

bool Alive(pid_t pid) {
    return kill(pid, 0) == 0;
}

class SwayWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HeadlessSway::Installed())
            GTEST_SKIP() << "sway is not installed";
        ASSERT_TRUE(m_dir.IsValid());
        m_sway = std::make_unique<HeadlessSway>(m_dir.Path());
        ASSERT_TRUE(m_sway->IsRunning()) << "headless sway did not start; see sway.log";
    }
    void TearDown() override { m_sway.reset(); }

    fs::path Picture(const std::string& name, QRgb colour) const {
        const fs::path path = m_dir.Path() / name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(colour));
        EXPECT_TRUE(image.save(QString::fromStdString(path.native()), "BMP"));
        return path;
    }

    bool Shows(QRgb colour) const {
        return WaitUntil([&] { return m_sway->CentrePixel() == colour; }, 10s);
    }

    TestFolder m_dir;
    std::unique_ptr<HeadlessSway> m_sway;
};

TEST_F(SwayWallpaperTest, SwayGetsExactlyThePathWhateverItHolds) {
    const std::vector<std::string> names = {
        "a b  c.bmp",           "-leading-dash.bmp",
        "q'u\"o`te`.bmp",       "$(touch PWNED) $HOME.bmp",
        "$mod\\$mod.bmp",       "back\\slash\\.bmp",
        "semi;colon,comma.bmp", "star*?[x]{a,b}.bmp",
        "~tilde.bmp",           "fill",
        "바다 #1.bmp",          "tab\there.bmp",
    };
    SwayWallpaper setter;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = Picture(name, kBlue).native();
        EXPECT_TRUE(setter.Apply(path));
        // sway hands the path on to the swaybg it starts: the path itself, or a link to it whose
        // name needs no quoting.
        EXPECT_TRUE(WaitUntil(
            [&] {
                for (const std::string& shown : SwaybgPictures()) {
                    std::error_code ec;
                    if (shown == path || fs::canonical(shown, ec) == fs::path(path))
                        return true;
                }
                return false;
            },
            5s));
    }
    EXPECT_FALSE(fs::exists(m_dir.Path() / "PWNED"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));

    EXPECT_TRUE(setter.Apply(Picture("red.bmp", kRed)));
    EXPECT_TRUE(Shows(kRed));
    // The same path again is harmless and still shown.
    EXPECT_TRUE(setter.Apply(m_dir.Path() / "red.bmp"));
    EXPECT_TRUE(Shows(kRed));
}

TEST_F(SwayWallpaperTest, SwayFailuresAreReported) {
    EXPECT_TRUE(SwayWallpaper().Apply(Picture("green.bmp", kGreen)));
    EXPECT_TRUE(Shows(kGreen));
    // A newline would reach sway as a command break: the picture goes through a link instead.
    EXPECT_TRUE(SwayWallpaper().Apply(Picture("new\nline.bmp", kRed)));
    EXPECT_TRUE(Shows(kRed));
    // A missing file sway would "accept".
    EXPECT_FALSE(SwayWallpaper().Apply(m_dir.Path() / "missing.bmp"));
    setenv("SWAYSOCK", (m_dir.Path() / "no-such-socket").c_str(), 1);
    EXPECT_FALSE(SwayWallpaper().Apply(Picture("green2.bmp", kGreen)));
    EXPECT_TRUE(Shows(kRed));
}

TEST_F(SwayWallpaperTest, OwnSwaybgIsReplacedNewFirstAndEndsWithUs) {
    pid_t first = -1;
    pid_t second = -1;
    {
        SwaybgWallpaper setter;
        const fs::path red = Picture("-red 'one'.bmp", kRed);
        EXPECT_TRUE(setter.Apply(red));
        first = setter.CurrentProcess();
        ASSERT_GT(first, 0);
        EXPECT_EQ(CommandLine(first),
                  (std::vector<std::string>{"swaybg", "-i", red.native(), "-m", "fill"}));
        EXPECT_TRUE(Shows(kRed));

        EXPECT_TRUE(setter.Apply(Picture("green.bmp", kGreen)));
        second = setter.CurrentProcess();
        EXPECT_NE(second, first);
        EXPECT_TRUE(Alive(second));
        EXPECT_FALSE(Alive(first)) << "the old swaybg is ended (and reaped) once the new one runs";
        EXPECT_TRUE(Shows(kGreen));

        // Repeating the path starts a fresh swaybg, which reads the file again.
        EXPECT_TRUE(setter.Apply(m_dir.Path() / "green.bmp"));
        EXPECT_NE(setter.CurrentProcess(), second);
        EXPECT_FALSE(Alive(second));
        second = setter.CurrentProcess();
        EXPECT_TRUE(Shows(kGreen));

        // A swaybg that cannot reach the compositor fails, and the running one stays.
        setenv("WAYLAND_DISPLAY", "no-such-display", 1);
        EXPECT_FALSE(setter.Apply(Picture("blue.bmp", kBlue)));
        EXPECT_EQ(setter.CurrentProcess(), second);
        EXPECT_TRUE(Alive(second));
        EXPECT_FALSE(setter.Apply(m_dir.Path() / "missing.bmp"));
        EXPECT_TRUE(Alive(second));
    }
    EXPECT_FALSE(Alive(second)) << "ended with the setter";
}

} // namespace
