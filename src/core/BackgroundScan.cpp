#include "core/BackgroundScan.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

#include "rotation/WallPaper.h"

namespace fs = std::filesystem;

namespace murivo {

struct BackgroundScan::Job {
    std::vector<fs::path> folders;
    bool shuffle = false;
    Ready ready;
    ScanControl control;
    CWallPaper list;
    std::atomic<bool> finished{false}; // every folder gone through
    bool ended = false;                // the thread is at its end; under Channel::mutex
};

// What the scanning threads share with the owner, and may outlive it: a thread left to end by
// itself then finds the channel closed and posts nothing.
struct BackgroundScan::Channel {
    std::mutex mutex;
    std::condition_variable ended;
    Post post;
    BackgroundScan* owner = nullptr;
    bool closed = false;
};

BackgroundScan::BackgroundScan(Post post) : m_channel(std::make_shared<Channel>()) {
    m_channel->post = std::move(post);
    m_channel->owner = this;
}

BackgroundScan::~BackgroundScan() {
    Shutdown();
}

bool BackgroundScan::Shutdown() {
    m_current.reset();
    std::unique_lock lock(m_channel->mutex);
    m_channel->closed = true;
    for (Worker& worker : m_workers)
        worker.job->control.stop = true;
    const bool allEnded = m_channel->ended.wait_for(lock, kStopWait, [this] {
        for (const Worker& worker : m_workers) {
            if (!worker.job->ended)
                return false;
        }
        return true;
    });
    for (Worker& worker : m_workers) {
        if (worker.job->ended)
            worker.thread.join();
        else
            worker.thread.detach(); // it holds what it uses, and the closed channel
    }
    m_workers.clear();
    return allEnded;
}

void BackgroundScan::Start(std::vector<fs::path> folders, bool shuffle, Ready ready) {
    Cancel();
    JoinFinished();
    auto job = std::make_shared<Job>();
    job->folders = std::move(folders);
    job->shuffle = shuffle;
    job->ready = std::move(ready);
    m_current = job;
    try {
        m_workers.push_back({std::thread(&BackgroundScan::Run, m_channel, job), job});
    } catch (const std::system_error&) {
        // No thread to be had: the scan runs here, late rather than never.
        Run(m_channel, job);
    }
}

void BackgroundScan::Cancel() {
    if (m_current == nullptr)
        return;
    m_current->control.stop = true;
    m_current.reset();
}

std::size_t BackgroundScan::Found() const {
    return m_current == nullptr ? 0 : m_current->control.found.load(std::memory_order_relaxed);
}

bool BackgroundScan::Finished() const {
    return m_current != nullptr && m_current->finished.load();
}

void BackgroundScan::Run(const std::shared_ptr<Channel>& channel, const std::shared_ptr<Job>& job) {
    for (const fs::path& folder : job->folders) {
        if (job->control.stop.load(std::memory_order_relaxed))
            break;
        job->list.AddFolder(folder, job->control);
    }
    if (job->shuffle && !job->control.stop)
        job->list.Shuffle();
    job->finished = true;
    std::lock_guard lock(channel->mutex);
    if (!channel->closed && !job->control.stop) {
        channel->post([channel, job] {
            // On the owner's thread, which alone closes the channel.
            if (!channel->closed)
                channel->owner->Deliver(job);
        });
    }
    job->ended = true;
    channel->ended.notify_all();
}

void BackgroundScan::Deliver(const std::shared_ptr<Job>& job) {
    JoinFinished();
    if (job != m_current)
        return; // replaced or cancelled after it was posted
    m_current.reset();
    job->ready(job->list);
}

void BackgroundScan::JoinFinished() {
    std::lock_guard lock(m_channel->mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->job->ended) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace murivo
