// SIGTERM and SIGINT end the program even while its event loop cannot run, and never cut a
// settings save short. Each case runs in a forked child that takes the signal.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestFolder.h"
#include "platform/qt/SignalBridge.h"
#include "settings/DataStore.h"
#include "settings/IniProfileFile.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
    bool ended = false;
    int status = 0;
};

// Waits for the child with a deadline well past the watchdog's; kills it when it is still there.
Ended WaitForEnd(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Ended result;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &result.status, WNOHANG) == pid) {
            result.ended = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &result.status, 0);
    return result;
}

TEST(SignalWatchdog, EndsAProgramWhoseLoopIsBlocked) {
    for (int sig : {SIGTERM, SIGINT}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            murivo::SignalBridge::InstallHandlers();
            close(ready[0]);
            [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
            int never[2];
            if (pipe(never) != 0)
                _exit(3);
            char byte;
            // A blocked call, as an open of a pipe would be: the loop never gets to run.
            while (true)
                n = read(never[0], &byte, 1);
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(pid, sig);
        const Ended end = WaitForEnd(pid);
        EXPECT_TRUE(end.ended) << "still running after signal " << sig;
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
    }
}

TEST(SignalWatchdog, NeverCutsASaveShort) {
    TestFolder dir;
    ASSERT_TRUE(dir.IsValid());
    const fs::path ini = dir.Path() / "murivo.ini";
    // Large enough that a save takes a while, so that signals land in the middle of some.
    std::string notes = "[Notes]\ntext=x\n";
    for (int i = 0; i < 200000; ++i)
        notes += "; note " + std::to_string(i) + "\n";
    for (int round = 0; round < 4; ++round) {
        {
            std::ofstream out(ini, std::ios::binary);
            out << notes;
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            murivo::SignalBridge::InstallHandlers();
            close(ready[0]);
            CDataStore store(ini);
            for (int i = 0;; ++i) {
                store.m_nIntervalType = i % 10;
                if (!store.Save())
                    _exit(4);
                if (i == 0) {
                    [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
                }
            }
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
        kill(pid, SIGTERM);
        const Ended end = WaitForEnd(pid);
        ASSERT_TRUE(end.ended);
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
        // The file is whole, and no temporary file is left.
        murivo::IniProfileFile file(ini);
        EXPECT_EQ(file.GetString("WallPaper", "SetupOnStart", "<cut>"), "0");
        EXPECT_EQ(file.GetString("Notes", "text", "<cut>"), "x");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path()))
            ++entries;
        EXPECT_EQ(entries, 1u);
        fs::remove(ini);
    }
}

} // namespace
