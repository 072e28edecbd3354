#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "TestFolder.h"
#include "core/BackgroundScan.h"
#include "rotation/WallPaper.h"

namespace fs = std::filesystem;
using murivo::BackgroundScan;

namespace {

using Paths = std::vector<fs::path>;
constexpr auto kDeadline = std::chrono::seconds(30);

// The owner's event loop: tasks posted from the scanning thread wait here until the test runs
// them on its own thread.
class TaskQueue {
public:
    BackgroundScan::Post Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
            m_posted.notify_all();
        };
    }
    // Waits until `count` tasks have been posted in all; false after the deadline.
    bool WaitForPosted(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_posted.wait_for(lock, kDeadline, [&] { return m_ran + m_tasks.size() >= count; });
    }
    void RunAll() {
        std::unique_lock lock(m_mutex);
        while (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            ++m_ran;
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::size_t Pending() {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_ran = 0;
};

// What each delivery gave, and on which thread it ran.
struct Deliveries {
    BackgroundScan::Ready Recorder() {
        return [this](CWallPaper& list) {
            lists.push_back(list.Files());
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::vector<Paths> lists;
    std::vector<std::thread::id> threads;
};

// A tree of `folders` folders of 200 files, one in ten a picture: 200 pictures per 10 folders.
void MakeTree(const TestFolder& dir, const fs::path& root, int folders) {
    for (int d = 0; d < folders; ++d) {
        for (int f = 0; f < 200; ++f) {
            const char* extension = f % 10 == 0 ? ".jpg" : ".txt";
            dir.Write(root / ("d" + std::to_string(d)) / ("p" + std::to_string(f) + extension));
        }
    }
}

Paths Scanned(const Paths& folders) {
    CWallPaper list;
    for (const fs::path& folder : folders)
        list.AddFolder(folder);
    return list.Files();
}

TEST(BackgroundScan, DeliversTheListOfEveryFolderInOrderOnTheOwnersThread) {
    TestFolder dir;
    for (const char* name : {"a/1.jpg", "a/2.bmp", "a/x.txt", "a/s/3.JPG", "b/4.jpg"})
        dir.Write(name);
    const Paths folders = {dir / "b", dir / "missing", dir / "a", dir / "b"};
    TaskQueue loop;
    Deliveries delivered;
    BackgroundScan scan(loop.Poster());
    scan.Start(folders, false, delivered.Recorder());
    EXPECT_TRUE(scan.Running());
    ASSERT_TRUE(loop.WaitForPosted(1));
    // Finished but not delivered: the count is the whole list's, and it still counts as running.
    EXPECT_TRUE(scan.Running());
    EXPECT_TRUE(scan.Finished());
    EXPECT_EQ(scan.Found(), 5u);
    EXPECT_TRUE(delivered.lists.empty()) << "delivered off the owner's thread";
    loop.RunAll();
    ASSERT_EQ(delivered.lists.size(), 1u);
    EXPECT_EQ(delivered.lists[0], Scanned(folders));
    EXPECT_EQ(delivered.threads[0], std::this_thread::get_id());
    EXPECT_FALSE(scan.Running());
    EXPECT_EQ(scan.Found(), 0u);
}

TEST(BackgroundScan, ShufflesTheListWhenAsked) {
    TestFolder dir;
    // Enough pictures that a shuffle leaving the order as found is out of the question.
    for (int i = 0; i < 64; ++i)
        dir.Write("a/" + std::to_string(i) + ".jpg");
    TaskQueue loop;
    Deliveries delivered;
    BackgroundScan scan(loop.Poster());
    scan.Start({dir / "a"}, true, delivered.Recorder());
    ASSERT_TRUE(loop.WaitForPosted(1));
    loop.RunAll();
    ASSERT_EQ(delivered.lists.size(), 1u);
    const Paths found = Scanned({dir / "a"});
    EXPECT_NE(delivered.lists[0], found);
    Paths sorted = delivered.lists[0], expected = found;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(BackgroundScan, ANewerScanDropsTheOlderList) {
    TestFolder dir;
    dir.Write("old/1.jpg");
    dir.Write("new/2.jpg");
    TaskQueue loop;
    Deliveries delivered;
    BackgroundScan scan(loop.Poster());
    scan.Start({dir / "old"}, false, delivered.Recorder());
    // The older list is on its way to the loop when the newer scan starts.
    ASSERT_TRUE(loop.WaitForPosted(1));
    scan.Start({dir / "new"}, false, delivered.Recorder());
    ASSERT_TRUE(loop.WaitForPosted(2));
    loop.RunAll();
    EXPECT_EQ(delivered.lists, std::vector<Paths>{Paths{dir / "new" / "2.jpg"}});
    EXPECT_FALSE(scan.Running());
}

TEST(BackgroundScan, ACancelledScanStopsAtOnceAndDeliversNothing) {
    TestFolder dir;
    MakeTree(dir, "tree", 50);
    // The tree 1000 times over: ten million entries, seconds of reading for a scan that would
    // not stop, far more than Shutdown waits for.
    const Paths folders(1000, dir / "tree");
    TaskQueue loop;
    Deliveries delivered;
    BackgroundScan scan(loop.Poster());
    scan.Start(folders, false, delivered.Recorder());
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (scan.Found() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GT(scan.Found(), 0u);
    ASSERT_FALSE(scan.Finished());
    scan.Cancel();
    EXPECT_FALSE(scan.Running());
    EXPECT_EQ(scan.Found(), 0u);
    EXPECT_TRUE(scan.Shutdown()) << "the scan's thread did not stop when called off";
    loop.RunAll();
    EXPECT_TRUE(delivered.lists.empty());
}

TEST(BackgroundScan, AListOnItsWayWhenTheOwnerGoesIsNotDelivered) {
    TestFolder dir;
    dir.Write("a/1.jpg");
    TaskQueue loop;
    Deliveries delivered;
    auto scan = std::make_unique<BackgroundScan>(loop.Poster());
    scan->Start({dir / "a"}, false, delivered.Recorder());
    ASSERT_TRUE(loop.WaitForPosted(1));
    scan.reset();
    EXPECT_EQ(loop.Pending(), 1u);
    loop.RunAll(); // a loop that runs on after the owner is gone
    EXPECT_TRUE(delivered.lists.empty());
}

TEST(BackgroundScan, ScansMayFollowOneAnotherWithoutEnd) {
    TestFolder dir;
    dir.Write("a/1.jpg");
    TaskQueue loop;
    Deliveries delivered;
    BackgroundScan scan(loop.Poster());
    for (std::size_t round = 1; round <= 20; ++round) {
        scan.Start({dir / "a"}, false, delivered.Recorder());
        ASSERT_TRUE(loop.WaitForPosted(round));
        loop.RunAll();
    }
    EXPECT_EQ(delivered.lists, std::vector<Paths>(20, Paths{dir / "a" / "1.jpg"}));
}

TEST(ScanControl, CountsThePicturesAndAStoppedScanAddsNothingMore) {
    TestFolder dir;
    for (const char* name : {"r/1.jpg", "r/2.bmp", "r/3.txt", "r/s/4.jpg"})
        dir.Write(name);
    CWallPaper list;
    murivo::ScanControl control;
    list.AddFolder(dir / "r", control);
    EXPECT_EQ(control.found, 3u);
    EXPECT_EQ(list.Count(), 3u);

    control.stop = true;
    list.AddFolder(dir / "r", control);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Current(), 0);
}

} // namespace
