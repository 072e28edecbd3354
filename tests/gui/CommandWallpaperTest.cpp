#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "platform/DesktopEntryExec.h"
#include "platform/linux/CommandWallpaper.h"

using murivo::CommandWallpaper;
using murivo::QuoteArgument;
using Words = std::vector<std::string>;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class CommandWallpaperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.IsValid()); }

    fs::path Dir() const { return m_dir.Path(); }

    // An executable #!/bin/sh script in the scratch folder, as an Exec word.
    std::string Script(const std::string& name, const std::string& body) const {
        const fs::path path = Dir() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return QuoteArgument(path.native());
    }

    // A script that writes each of its arguments, NUL-terminated, to the file "args".
    std::string Recorder() const {
        return Script("record", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > " +
                                    QuoteArgument((Dir() / "args").native()));
    }

    Words Recorded() const {
        std::ifstream in(Dir() / "args", std::ios::binary);
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        Words words;
        for (size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos;
             start = end + 1)
            words.push_back(all.substr(start, end - start));
        return words;
    }

    fs::path Picture(const std::string& name) const {
        const fs::path path = Dir() / name;
        std::ofstream(path) << "picture";
        return path;
    }

    TestFolder m_dir;
};

TEST_F(CommandWallpaperTest, ProgramGetsExactlyTheArgumentVector) {
    const std::vector<std::string> names = {
        "$(touch PWNED).jpg",     "a;b'c\".jpg", "-leading dash.jpg", "raw\xff\xfe name.jpg",
        "바다 #1 `id` $HOME.jpg",
    };
    const std::string recorder = Recorder();
    for (const std::string& name : names) {
        const std::string path = Picture(name).native();
        const struct {
            std::string command;
            Words arguments;
        } cases[] = {
            {recorder + " --set %f", {"--set", path}},
            {recorder + " --set", {"--set", path}}, // no %f: the path comes last
            {recorder + " \"50%% %%f\" %f -x %i", {"50% %f", path, "-x"}},
            // Each file code stands for the path, which then is not added again.
            {recorder + " %F -x", {path, "-x"}},
            {recorder + " --uri %u", {"--uri", path}},
            {recorder + " %U --last", {path, "--last"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command + " / " + name);
            fs::remove(Dir() / "args");
            EXPECT_TRUE(CommandWallpaper(c.command).Apply(path));
            EXPECT_EQ(Recorded(), c.arguments);
        }
    }
    EXPECT_FALSE(fs::exists(Dir() / "PWNED"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));
}

TEST_F(CommandWallpaperTest, RelativePictureBecomesFullPath) {
    const fs::path picture = Picture("rel.jpg");
    const fs::path previous = fs::current_path();
    fs::current_path(Dir());
    const bool applied = CommandWallpaper(Recorder() + " %f").Apply("rel.jpg");
    fs::current_path(previous);
    EXPECT_TRUE(applied);
    EXPECT_EQ(Recorded(), Words{picture.native()});
}

TEST_F(CommandWallpaperTest, OnlyExitStatusZeroIsSuccess) {
    const fs::path picture = Picture("a.jpg");
    const fs::path plainFile = Dir() / "not-executable";
    std::ofstream(plainFile) << "#!/bin/sh\nexit 0\n";
    const struct {
        const char* what;
        std::string command;
        bool applied;
    } cases[] = {
        {"exit 0", Script("ok", "exit 0"), true},
        {"a program found in PATH", "true %f", true},
        {"exit 1", Script("fails", "exit 1"), false},
        {"exit 255", Script("fails255", "exit 255"), false},
        {"killed by a signal", Script("dies", "kill -TERM $$"), false},
        {"no such program", "/nonexistent/set-wallpaper %f", false},
        {"no such program in PATH", "murivo-no-such-tool %f", false},
        {"not executable", QuoteArgument(plainFile.native()), false},
        {"unterminated quote", "\"" + Script("never", "exit 0"), false},
        {"only a field code", "%f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandWallpaper(c.command).Apply(picture), c.applied) << c.what;
}

// Waits ~1 s (the timeout given here) for the command that never ends.
TEST_F(CommandWallpaperTest, SlowCommandIsKilledWithItsChildren) {
    const fs::path pidFile = Dir() / "sleeper.pid";
    const std::string command =
        Script("slow", "sleep 30 & echo $! > " + QuoteArgument(pidFile.native()) + "; wait");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(CommandWallpaper(command, 1s).Apply(Picture("a.jpg")));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 8s); // not the 30 s the command wanted

    // The script's own child went down with it (gone, or a zombie waiting for init).
    pid_t sleeper = 0;
    std::ifstream(pidFile) >> sleeper;
    ASSERT_GT(sleeper, 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
        std::string pid, comm, state;
        ended = !(stat >> pid >> comm >> state) || state == "Z";
        if (!ended)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(ended) << "sleep " << sleeper << " still runs";
    if (!ended)
        kill(sleeper, SIGKILL);
}

} // namespace
