// Saving one file from two writers at once on Windows (platform/windows/AtomicReplace.cpp), with a
// reader beside them: a handle that does not share deletion, the reader's or the other writer's,
// makes a replacement fail for a moment. Threads of one process: the system treats their handles
// as it treats another process's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "TestFolder.h"
#include "settings/AtomicFile.h"

namespace {

std::string Content(char who, int n) {
    return std::string(4096 + n, who);
}

bool IsWhole(const std::string& text) {
    return text.size() >= 4096 && text.find_first_not_of(text[0]) == std::string::npos;
}

TEST(AtomicSave, TwoWritersAndAReaderAtOnceNeverFail) {
    TestFolder dir;
    const std::filesystem::path file = dir / "murivo.ini";
    ASSERT_TRUE(murivo::WriteFileAtomically(file, Content('a', 0)));
    std::atomic<int> failed{0};
    std::atomic<int> lastError{0};
    std::atomic<int> broken{0};
    std::atomic<bool> done{false};
    // A reader as the program is one: it opens the file now and then, for a moment each time
    // (one that holds it open all the time would keep every replacement out).
    std::thread reader([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ifstream in(file, std::ios::binary);
            if (!in.is_open())
                continue; // the moment of a replacement
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            broken += !IsWhole(text);
        }
    });
    auto writer = [&](char who) {
        for (int n = 1; n <= 200; ++n) {
            int error = 0;
            if (!murivo::WriteFileAtomically(file, Content(who, n), &error)) {
                ++failed;
                lastError = error;
            }
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    done = true;
    reader.join();
    EXPECT_EQ(failed.load(), 0) << "the last error: " << lastError.load();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_TRUE(IsWhole(TestFolder::Read(file)));
}

} // namespace
