#include "settings/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

namespace murivo::detail {

namespace {

// Another program that has the file open without sharing its deletion (a reader, another save
// replacing it at the same moment) makes the replacement fail for that moment: it is tried again
// for up to this long, at growing intervals.
constexpr auto kBusyWait = std::chrono::milliseconds(2000);
constexpr auto kLongestPause = std::chrono::milliseconds(50);

bool IsBusy(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::device_or_resource_busy;
}

std::error_code RenameWhenFree(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto end = std::chrono::steady_clock::now() + kBusyWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (!ec || !IsBusy(ec) || std::chrono::steady_clock::now() >= end)
            return ec;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

} // namespace

// A temporary file of a random name in the same folder, written, then renamed over the file
// (std::filesystem::rename), again while another program holds the file for a moment.
int ReplaceFileContents(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& bytes) {
    int failure = 0;
    std::error_code ec;
    std::random_device seed;
    std::filesystem::path temp =
        folder / ("." + file.filename().string() + "." + std::to_string(seed()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            failure = EIO;
    }
    if (failure == 0)
        failure = RenameWhenFree(temp, file).value();
    if (failure != 0)
        std::filesystem::remove(temp, ec);
    return failure;
}

} // namespace murivo::detail
