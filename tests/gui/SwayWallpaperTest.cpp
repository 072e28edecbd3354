// The sway and swaybg backends against one real headless sway for the whole file, with a
// background of its own from the start (as its default configuration has), read back by grim.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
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
constexpr QRgb kYellow = 0xffff00;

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

// The command lines of the swaybg processes that sway started. sway starts them through a second
// fork, so they are the ones that are not ours.
std::vector<std::vector<std::string>> SwaybgCommandLines() {
    std::vector<std::vector<std::string>> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        auto words = CommandLine(pid);
        if (!words.empty() && fs::path(words[0]).filename() == "swaybg" &&
            ParentOf(pid) != getpid())
            found.push_back(std::move(words));
    }
    return found;
}

// The value of `option` in a command line, or "".
std::string OptionValue(const std::vector<std::string>& words, const std::string& option) {
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == option)
            return words[i + 1];
    }
    return {};
}

// The pictures those swaybg processes are drawing (their -i arguments).
std::vector<std::string> SwaybgPictures() {
    std::vector<std::string> pictures;
    for (const auto& words : SwaybgCommandLines()) {
        if (const std::string picture = OptionValue(words, "-i"); !picture.empty())
            pictures.push_back(picture);
    }
    return pictures;
}

// How the swaybg drawing `picture` covers the output (its -m argument), or "" when none draws it.
std::string SwaybgModeOf(const fs::path& picture) {
    for (const auto& words : SwaybgCommandLines()) {
        std::error_code ec;
        if (fs::equivalent(OptionValue(words, "-i"), picture, ec))
            return OptionValue(words, "-m");
    }
    return {};
}

bool Alive(pid_t pid) {
    return kill(pid, 0) == 0;
}

fs::path WritePicture(const fs::path& path, QRgb colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(colour));
    EXPECT_TRUE(image.save(QString::fromStdString(path.native()), "BMP"));
    return path;
}

class SwayWallpaperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HeadlessSway::Installed())
            return;
        s_dir = new TestFolder;
        s_sway = new HeadlessSway(s_dir->Path(), WritePicture(s_dir->Path() / "own.bmp", kYellow));
        for (const char* name : {"SWAYSOCK", "WAYLAND_DISPLAY"})
            s_session.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    }
    static void TearDownTestSuite() {
        delete s_sway;
        s_sway = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (s_sway == nullptr)
            GTEST_SKIP() << "sway is not installed";
        ASSERT_TRUE(s_sway->IsRunning()) << "headless sway did not start; see sway.log";
        ASSERT_TRUE(m_dir.IsValid());
        // sway runs as another user under root: it must reach the pictures.
        fs::permissions(m_dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    }
    // Tests point the backends at missing sockets and displays: the next one gets sway again.
    void TearDown() override {
        for (const auto& [name, value] : s_session)
            setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path Picture(const std::string& name, QRgb colour) const {
        return WritePicture(m_dir.Path() / name, colour);
    }

    bool Shows(QRgb colour) const {
        return WaitUntil([&] { return s_sway->CentrePixel() == colour; }, 10s);
    }

    static TestFolder* s_dir;
    static HeadlessSway* s_sway;
    static std::vector<std::pair<std::string, std::string>> s_session;
    TestFolder m_dir;
};

TestFolder* SwayWallpaperTest::s_dir = nullptr;
HeadlessSway* SwayWallpaperTest::s_sway = nullptr;
std::vector<std::pair<std::string, std::string>> SwayWallpaperTest::s_session;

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
    // Scaled to cover the output, cropped rather than stretched or bordered.
    EXPECT_TRUE(WaitUntil([&] { return SwaybgModeOf(m_dir.Path() / "red.bmp") == "fill"; }, 5s));
    // The same path again is harmless and still shown.
    EXPECT_TRUE(setter.Apply(m_dir.Path() / "red.bmp"));
    EXPECT_TRUE(Shows(kRed));
}

TEST_F(SwayWallpaperTest, SwayFailuresAreReported) {
    SwayWallpaper setter;
    EXPECT_TRUE(setter.Apply(Picture("green.bmp", kGreen)));
    EXPECT_TRUE(Shows(kGreen));
    // A newline would reach sway as a command break: the picture goes through a link instead.
    EXPECT_TRUE(setter.Apply(Picture("new\nline.bmp", kRed)));
    EXPECT_TRUE(Shows(kRed));
    // A missing file sway would "accept".
    EXPECT_FALSE(setter.Apply(m_dir.Path() / "missing.bmp"));
    // sway out of reach: its own background would go on covering the new picture.
    setenv("SWAYSOCK", (m_dir.Path() / "no-such-socket").c_str(), 1);
    EXPECT_FALSE(setter.Apply(Picture("green2.bmp", kGreen)));
    EXPECT_TRUE(Shows(kRed));
}

// The instance channel lives in $XDG_RUNTIME_DIR/murivo and insists on mode 0700.
TEST_F(SwayWallpaperTest, LinksLeaveTheRuntimeFolderAndTheChannelsFolderAlone) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const fs::path channel = fs::path(runtime) / "murivo";
    fs::create_directory(channel);
    fs::permissions(channel, fs::perms::owner_all);
    struct stat before {};
    ASSERT_EQ(stat(runtime, &before), 0);

    SwayWallpaper setter;
    EXPECT_TRUE(setter.Apply(Picture("needs a link.bmp", kGreen)));
    EXPECT_TRUE(Shows(kGreen));
    struct stat after {};
    ASSERT_EQ(stat(runtime, &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ASSERT_EQ(stat(channel.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0700u);
    fs::remove_all(channel);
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

        const fs::path green = Picture("green.bmp", kGreen);
        EXPECT_TRUE(setter.Apply(green));
        second = setter.CurrentProcess();
        EXPECT_NE(second, first);
        EXPECT_TRUE(Alive(second));
        EXPECT_FALSE(Alive(first)) << "the old swaybg is ended (and reaped) once the new one runs";
        EXPECT_TRUE(Shows(kGreen));

        // The unchanged picture again: the swaybg drawing it stays.
        EXPECT_TRUE(setter.Apply(green));
        EXPECT_EQ(setter.CurrentProcess(), second);
        // New contents under the same name: a fresh swaybg reads them.
        WritePicture(green, kBlue);
        EXPECT_TRUE(setter.Apply(green));
        EXPECT_NE(setter.CurrentProcess(), second);
        EXPECT_FALSE(Alive(second));
        second = setter.CurrentProcess();
        EXPECT_TRUE(Shows(kBlue));

        // A swaybg that cannot reach the compositor fails, and the running one stays.
        setenv("WAYLAND_DISPLAY", "no-such-display", 1);
        EXPECT_FALSE(setter.Apply(Picture("red.bmp", kRed)));
        EXPECT_EQ(setter.CurrentProcess(), second);
        EXPECT_TRUE(Alive(second));
        EXPECT_FALSE(setter.Apply(m_dir.Path() / "missing.bmp"));
        EXPECT_TRUE(Alive(second));
        TearDown(); // sway in reach again
    }
    EXPECT_FALSE(Alive(second)) << "ended with the setter";
    EXPECT_TRUE(Shows(kBlue)) << "sway's own background goes on with the last picture";
}

// Samples given points of the layout every 20 ms in a thread while it lives.
class ScreenSampler {
public:
    explicit ScreenSampler(std::vector<std::pair<int, int>> points)
        : m_points(std::move(points)), m_thread([this] { Run(); }) {}
    ~ScreenSampler() { Stop(); }
    // Stops and returns the colours seen, each frame's points in order.
    std::vector<std::vector<std::optional<QRgb>>> Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_frames;
    }
    // Returns once `count` more frames are taken (false after 10 s).
    bool WaitFrames(size_t count) {
        const size_t goal = Frames() + count;
        return WaitUntil([&] { return Frames() >= goal; }, 10s);
    }

private:
    size_t Frames() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    void Run() {
        while (!m_stop) {
            std::vector<std::optional<QRgb>> frame;
            for (const auto& [x, y] : m_points)
                frame.push_back(HeadlessSway::PixelAt(x, y));
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_frames.push_back(frame);
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    std::vector<std::pair<int, int>> m_points;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::vector<std::optional<QRgb>>> m_frames;
    std::thread m_thread;
};

// The colours of frames that show anything but `allowed` (sway's grey between two swaybgs, a
// picture half drawn), as text for the failure message.
std::string OtherFrames(const std::vector<std::vector<std::optional<QRgb>>>& frames,
                        const std::vector<QRgb>& allowed) {
    std::ostringstream others;
    int shown = 0;
    for (const auto& frame : frames) {
        for (const std::optional<QRgb>& colour : frame) {
            if (colour && std::find(allowed.begin(), allowed.end(), *colour) != allowed.end())
                continue;
            if (++shown > 8)
                return others.str() + "...";
            others << (colour ? QColor(*colour).name().toStdString() : "none") << " ";
        }
    }
    return others.str();
}

// The middle of each output sway has, in layout coordinates.
std::vector<std::pair<int, int>> OutputCentres() {
    std::string reply;
    murivo::RunProgram({"swaymsg", "-t", "get_outputs"}, 10s, &reply);
    std::vector<std::pair<int, int>> centres;
    for (const QJsonValue& output :
         QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array()) {
        const QJsonObject rect = output.toObject().value(QStringLiteral("rect")).toObject();
        centres.emplace_back(rect.value(QStringLiteral("x")).toInt() +
                                 rect.value(QStringLiteral("width")).toInt() / 2,
                             rect.value(QStringLiteral("y")).toInt() +
                                 rect.value(QStringLiteral("height")).toInt() / 2);
    }
    return centres;
}

struct BackendCase {
    const char* name;
    std::unique_ptr<murivo::IWallpaperSetter> (*make)();
};

class SwayChangeTest : public SwayWallpaperTest,
                       public ::testing::WithParamInterface<BackendCase> {};

// sway's own background is older than any swaybg of ours, so it covers ours until sway replaces
// it; every change must go from the old picture straight to the new one on every output, and the
// unchanged picture again must change nothing.
TEST_P(SwayChangeTest, ChangesShowOnlyTheOldOrTheNewPicture) {
    if (OutputCentres().size() < 2) {
        ASSERT_TRUE(HeadlessSway::CreateOutput());
    }
    const std::vector<std::pair<int, int>> points = OutputCentres();
    ASSERT_EQ(points.size(), 2u);
    const std::unique_ptr<murivo::IWallpaperSetter> setter = GetParam().make();
    const fs::path red = Picture("red.bmp", kRed);
    const fs::path green = Picture("green.bmp", kGreen);

    // A new output is bare (sway's grey) until sway's own background has drawn on it.
    std::optional<QRgb> before;
    ASSERT_TRUE(WaitUntil(
        [&] {
            before = HeadlessSway::PixelAt(points[0].first, points[0].second);
            return before && before != 0x3f3f3f &&
                   HeadlessSway::PixelAt(points[1].first, points[1].second) == before;
        },
        10s));
    QRgb previous = *before;
    for (const fs::path& picture : {red, red, green, green, red}) {
        SCOPED_TRACE(picture.native());
        const QRgb next = picture == red ? kRed : kGreen;
        ScreenSampler sampler(points);
        ASSERT_TRUE(sampler.WaitFrames(3)); // a few frames of the old picture first
        EXPECT_TRUE(setter->Apply(picture));
        EXPECT_TRUE(WaitUntil(
            [&] {
                return std::all_of(points.begin(), points.end(), [&](const auto& point) {
                    return HeadlessSway::PixelAt(point.first, point.second) == next;
                });
            },
            10s));
        ASSERT_TRUE(sampler.WaitFrames(5)); // and of the new one after it
        const auto frames = sampler.Stop();
        EXPECT_EQ(OtherFrames(frames, {previous, next}), "");
        previous = next;
    }
}

// Two outputs, the second turned upright: each shows its own picture, the whole of it in place.
TEST_P(SwayChangeTest, EachOutputShowsItsOwnPicture) {
    if (OutputCentres().size() < 2) {
        ASSERT_TRUE(HeadlessSway::CreateOutput());
    }
    const std::unique_ptr<murivo::IWallpaperSetter> setter = GetParam().make();
    std::vector<murivo::Monitor> outputs = setter->Monitors();
    ASSERT_EQ(outputs.size(), 2u);
    const std::string upright = outputs[1].name;
    std::string reply;
    ASSERT_TRUE(murivo::RunProgram({"swaymsg", "output", upright, "transform", "90"}, 10s, &reply)
                    .Succeeded())
        << reply;
    // The shared sway gets its layout back for the next test.
    struct Restore {
        std::string name;
        ~Restore() {
            std::string ignored;
            murivo::RunProgram({"swaymsg", "output", name, "transform", "normal"}, 10s, &ignored);
        }
    } restore{upright};
    outputs = setter->Monitors();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_GT(outputs[1].height, outputs[1].width) << "turned";
    const fs::path red = Picture("red.bmp", kRed);
    const fs::path green = Picture("green.bmp", kGreen);
    const auto centreOf = [](const murivo::Monitor& m) {
        return HeadlessSway::PixelAt(m.x + m.width / 2, m.y + m.height / 2);
    };
    for (const bool swapped : {false, true}) {
        const QRgb onFirst = swapped ? kGreen : kRed;
        const QRgb onSecond = swapped ? kRed : kGreen;
        ASSERT_TRUE(setter->ApplyEach(
            {{outputs[0].name, swapped ? green : red}, {outputs[1].name, swapped ? red : green}}));
        EXPECT_TRUE(WaitUntil(
            [&] { return centreOf(outputs[0]) == onFirst && centreOf(outputs[1]) == onSecond; },
            10s))
            << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, SwayChangeTest,
    ::testing::Values(BackendCase{"sway",
                                  [] {
                                      return std::unique_ptr<murivo::IWallpaperSetter>(
                                          std::make_unique<SwayWallpaper>());
                                  }},
                      BackendCase{"swaybg",
                                  [] {
                                      return std::unique_ptr<murivo::IWallpaperSetter>(
                                          std::make_unique<SwaybgWallpaper>());
                                  }}),
    [](const ::testing::TestParamInfo<BackendCase>& param) {
        return std::string(param.param.name);
    });

} // namespace
