#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace murivo {

// How one run of an outside program ended.
struct ProgramRunResult {
    bool started = false;  // false: it could not be started (startError holds errno)
    bool timedOut = false; // it ran too long and was killed with its process group
    bool exitedNormally = false;
    int exitStatus = -1; // the exit status when it exited normally
    int startError = 0;
    bool Succeeded() const { return started && !timedOut && exitedNormally && exitStatus == 0; }
};

// Runs argv[0] (looked up in PATH unless it holds a slash) with exactly the bytes of argv as its
// arguments, no shell. stdin is /dev/null, stdout and stderr are ours, no other descriptor is
// passed on. Blocks until the program ends or `timeout` has passed; then the program's whole
// process group is killed. A program that leaves helpers running after it exits keeps them.
// With `output`, the program's stdout goes there instead of ours (its first 64 KiB).
ProgramRunResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                            std::string* output = nullptr);

// What a started program gets besides its arguments.
struct ProgramStartOptions {
    int stderrFd = -1;                    // its stderr when >= 0, else ours
    std::vector<std::string> environment; // NAME=VALUE entries set on top of ours
    // It gets SIGTERM when the thread that started it ends, whatever way this process ends
    // (a crash, SIGKILL), so that nothing it draws outlives us.
    bool endsWithUs = false;
};

// Starts argv like RunProgram, in its own process group, and returns at once: its pid, or -1
// with `error` set to errno. The caller owns it and must reap it (EndProgram).
pid_t StartProgram(const std::vector<std::string>& argv, int& error,
                   const ProgramStartOptions& options = {});

// Whether a program from StartProgram still runs; reaps it (and forgets it) once it has ended.
// `waitStatus` gets its wait status when it has ended.
bool ProgramStillRuns(pid_t pid, int* waitStatus = nullptr);

// Ends a program from StartProgram and everything in its process group: SIGTERM, then SIGKILL
// when it has not ended within `grace`. Returns once it is reaped.
void EndProgram(pid_t pid, std::chrono::milliseconds grace);

} // namespace murivo
