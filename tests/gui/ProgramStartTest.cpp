// StartProgram's programs that end with us: a crash of the process that started them (here a
// forked child that exits at once, leaving its program behind) ends them too.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/ProgramRun.h"

using murivo::ProgramStartOptions;
using murivo::StartProgram;
using namespace std::chrono_literals;

namespace {

// Runs StartProgram({"sleep", "30"}) in a forked child that then exits without ending it;
// returns the program's pid (or -1).
pid_t StartedByAProcessThatEnds(bool endsWithUs) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int error = 0;
        ProgramStartOptions options;
        options.endsWithUs = endsWithUs;
        const pid_t program = StartProgram({"sleep", "30"}, error, options);
        (void)!write(fds[1], &program, sizeof program);
        _exit(0);
    }
    close(fds[1]);
    pid_t program = -1;
    if (read(fds[0], &program, sizeof program) != sizeof program)
        program = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return program;
}

// Whether `pid` still runs (a zombie waiting for its new parent counts as ended).
bool Runs(pid_t pid) {
    char state = 0;
    FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr)
        return false;
    const int read = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
    std::fclose(stat);
    return read == 1 && state != 'Z' && state != 'X';
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Runs(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(ProgramStartTest, AProgramThatEndsWithUsEndsWhenItsStarterDies) {
    const pid_t program = StartedByAProcessThatEnds(true);
    ASSERT_GT(program, 0);
    EXPECT_TRUE(EndsWithin(program, 10s));
}

TEST(ProgramStartTest, WithoutItTheProgramOutlivesItsStarter) {
    const pid_t program = StartedByAProcessThatEnds(false);
    ASSERT_GT(program, 0);
    // It runs on (it would be the background left on screen); ended here by hand.
    EXPECT_FALSE(EndsWithin(program, 300ms));
    kill(-program, SIGKILL);
    kill(program, SIGKILL);
}

TEST(ProgramStartTest, AMissingProgramEndingWithUsIsAnError) {
    int error = 0;
    ProgramStartOptions options;
    options.endsWithUs = true;
    EXPECT_EQ(StartProgram({"no-such-program-anywhere"}, error, options), -1);
    EXPECT_EQ(error, ENOENT);
}

} // namespace
