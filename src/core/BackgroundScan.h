#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CWallPaper;

namespace murivo {

// Scans picture folders into a new list on a thread of its own, so that the thread that owns
// this object (the event loop's) never waits for a folder. The list reaches the owner's thread
// through `post`; a scan that a newer one replaced, or that was cancelled, delivers nothing.
class BackgroundScan {
public:
    // Hands a task to the owner's thread, to run there later; called from the scanning thread.
    using Post = std::function<void(std::function<void()> task)>;
    // Runs on the owner's thread with the finished list, which it may take (CWallPaper::Swap).
    using Ready = std::function<void(CWallPaper& list)>;

    // How long Shutdown waits for a scan to notice that it was called off: a scan stops at its
    // next entry, and one blocked in a folder that does not answer (a network share gone away) is
    // left to end by itself, so that the program still ends well within the 1.5 s a termination
    // signal gives it (SignalBridge::kWatchdogMs).
    static constexpr std::chrono::milliseconds kStopWait{1000};

    explicit BackgroundScan(Post post);
    ~BackgroundScan();
    BackgroundScan(const BackgroundScan&) = delete;
    BackgroundScan& operator=(const BackgroundScan&) = delete;

    // Scans `folders` in order, as CWallPaper::AddFolder does for each, then shuffles the list
    // when asked (CWallPaper::Shuffle, off the owner's thread too). An earlier scan still under
    // way is called off, and its list is never delivered.
    void Start(std::vector<std::filesystem::path> folders, bool shuffle, Ready ready);
    // Calls off the scan under way; nothing is delivered for it.
    void Cancel();
    // Calls off every scan and waits for their threads, at most kStopWait; whether all of them
    // ended. Nothing is delivered from then on. The destructor does it too.
    bool Shutdown();
    // Whether a scan has started and its list has not been delivered yet.
    bool Running() const { return m_current != nullptr; }
    // The pictures the scan under way has found so far; 0 when none runs.
    std::size_t Found() const;
    // Whether the scan under way has gone through all its folders (its list is on its way).
    bool Finished() const;

private:
    struct Job;
    struct Channel;
    struct Worker {
        std::thread thread;
        std::shared_ptr<Job> job;
    };

    static void Run(const std::shared_ptr<Channel>& channel, const std::shared_ptr<Job>& job);
    void Deliver(const std::shared_ptr<Job>& job);
    // Joins the threads whose scans are over; they are then at their last instructions.
    void JoinFinished();

    std::shared_ptr<Channel> m_channel;
    std::shared_ptr<Job> m_current;
    std::vector<Worker> m_workers;
};

} // namespace murivo
