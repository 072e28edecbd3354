// Saving a file atomically on Linux (settings/AtomicFile, platform/linux/AtomicReplace.cpp) while
// other processes save the same file, and the temporary files that interrupted saves leave.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestFolder.h"
#include "settings/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// What writer `who` saves the `n`-th time: a few kilobytes, so that a reader could catch a file
// half written, and a last line that says the content is whole.
std::string Content(char who, int n) {
    std::string text = "writer ";
    text += who;
    text += " save " + std::to_string(n) + "\n";
    text += std::string(4096 + n, who) + "\nend\n";
    return text;
}

bool IsWhole(const std::string& text) {
    if (text.rfind("writer ", 0) != 0 || text.size() < 12)
        return false;
    const std::size_t save = text.find(" save ");
    if (save == std::string::npos)
        return false;
    return text == Content(text[7], std::stoi(text.substr(save + 6)));
}

// Whether the child has ended, leaving it to be waited for.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

// Two processes save one file 200 times each, at once: every save succeeds, and the file is
// whole whenever it is read, by either of them or by a third process meanwhile.
TEST(AtomicSave, TwoProcessesSavingAtOnceNeverFail) {
    TestFolder dir;
    const fs::path file = dir / "murivo.ini";
    ASSERT_TRUE(murivo::WriteFileAtomically(file, Content('a', 0)));
    constexpr int kSaves = 200;
    std::vector<pid_t> writers;
    for (char who : {'a', 'b'}) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failed = 0;
            for (int n = 1; n <= kSaves; ++n) {
                int error = 0;
                if (!murivo::WriteFileAtomically(file, Content(who, n), &error) ||
                    !IsWhole(TestFolder::Read(file)))
                    ++failed;
            }
            _exit(failed > 100 ? 100 : failed);
        }
        writers.push_back(pid);
    }
    int reads = 0;
    int broken = 0;
    for (std::size_t ended = 0; ended < writers.size();) {
        ended = 0;
        for (pid_t pid : writers)
            ended += HasEnded(pid);
        ++reads;
        broken += !IsWhole(TestFolder::Read(file));
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves (or whole reads) of one writer";
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_TRUE(IsWhole(TestFolder::Read(file)));
    // Nothing is left beside the file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"murivo.ini"});
}

// A save removes the temporary files that interrupted saves left, and nothing else: not one that
// another save is still writing (it holds a lock on it), not a link, not another user's file, not
// another file's.
TEST(AtomicSave, ASaveRemovesOnlyAbandonedTemporaryFiles) {
    TestFolder dir;
    const fs::path file = dir.Write("murivo.ini", "old");
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const fs::path abandoned = dir.Write(".murivo.ini.Ab12Cd");
    const fs::path writing = dir.Write(".murivo.ini.Wr1t3s");
    const int writer = open(writing.c_str(), O_RDWR);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    const fs::path theirs = dir.Write(".murivo.ini.Th31rs");
    ASSERT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path target = dir.Write("elsewhere");
    const fs::path link = dir / ".murivo.ini.L1nk00";
    fs::create_symlink(target, link);
    const fs::path otherFiles = dir.Write(".other.ini.Ab12Cd");

    ASSERT_TRUE(murivo::WriteFileAtomically(file, "new"));
    EXPECT_EQ(TestFolder::Read(file), "new");
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(writing)) << "another save's file, being written";
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(otherFiles));

    // Once its writer has gone, the file is abandoned too.
    close(writer);
    ASSERT_TRUE(murivo::WriteFileAtomically(file, "newer"));
    EXPECT_FALSE(fs::exists(writing));
}

} // namespace
