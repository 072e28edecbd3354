#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The meeting point of the Murivo programs started for one settings file: a local socket in a
// folder only this user can reach, and a lock file beside it under which a start either reaches
// the program that listens or becomes that program. The kernel drops the lock and the listener
// when a program dies, so a killed program leaves nothing that blocks the next start.
namespace murivo {

// A request is one word and a newline; the program answers "ok" and a newline once it has taken a
// word it knows (the command runs after the answer), anything else for one it does not.
inline constexpr const char* kInstanceAnswerOk = "ok";
inline constexpr std::size_t kInstanceLineMax = 64;
// The longest a start waits for the lock and the connection, and then for the answer: long
// enough for a program that is still scanning its folders at start-up to take a request.
inline constexpr int kInstanceWaitMs = 20'000;

// A socket's descriptor, or a pipe's handle on Windows; -1 is none.
using InstanceHandle = std::intptr_t;

struct InstanceAddress {
    std::filesystem::path socket;
    std::filesystem::path lock;
    // Where the programs meet and why, when it is not the usual place; empty otherwise.
    std::string note;
};

// The address for a settings file: $XDG_RUNTIME_DIR/murivo/, else a folder in the user's cache
// folder that no other user can make first; the file name comes from the settings file's full
// path, so another --config file meets another program. False with `error` set when no safe
// folder exists.
bool InstanceAddressFor(const std::filesystem::path& iniFile, InstanceAddress& address,
                        std::string& error);

// What a start found under the lock.
struct InstanceClaim {
    enum class Kind {
        kListening,   // this process is the one program: fd accepts the others
        kConnected,   // a program listens: fd is connected to it, for SendOnConnection
        kUnanswered,  // a program or another start holds the meeting point and did not let this
                      // one in within the wait: error says which
        kInterrupted, // a termination signal came while this start waited
        kFailed,      // no program listens and this one cannot either: error says why
    } kind = Kind::kFailed;
    InstanceHandle fd = -1;
    std::string error;
};

// Connects to the program that listens at `address`; when none does, removes a stale socket and
// listens there itself. Race-free: every start does this under the same lock. Waits at most
// `waitMs` for the lock and the connection together; SIGTERM and SIGINT, held by the caller, end
// the wait.
InstanceClaim ClaimInstance(const InstanceAddress& address, int waitMs = kInstanceWaitMs);

// What sending a request to the running program gave.
enum class SendResult { kDelivered, kNotRunning, kFailed };

// The running program answers a request with one line: kInstanceAnswerOk, or why it refused.
inline SendResult AnswerResult(const std::string& answer, const std::string& request,
                               std::string& error) {
    const std::string line = answer.substr(0, answer.find('\n'));
    if (line != kInstanceAnswerOk) {
        error = "the running Murivo refused '" + request + "': " + line;
        return SendResult::kFailed;
    }
    return SendResult::kDelivered;
}
// Sends one request word: waits at most `waitMs` to connect, and as long again for the answer.
SendResult SendToInstance(const InstanceAddress& address, const std::string& request,
                          std::string& error, int waitMs = kInstanceWaitMs);
// The same on a connection from ClaimInstance, which it closes.
SendResult SendOnConnection(InstanceHandle fd, const std::string& request, std::string& error,
                            int waitMs = kInstanceWaitMs);

// Stops listening; under the lock the socket file goes too, when it is still this one's.
void ReleaseInstance(const InstanceAddress& address, InstanceHandle listenFd);

} // namespace murivo
