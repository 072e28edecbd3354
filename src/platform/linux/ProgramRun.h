#pragma once

#include <chrono>
#include <string>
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
ProgramRunResult RunProgram(const std::vector<std::string>& argv,
                            std::chrono::milliseconds timeout);

} // namespace murivo
