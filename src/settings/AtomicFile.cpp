/*
 * Counts the writes under way around detail::ReplaceFileContents, so that a signal handler can ask
 * whether one is running. A guard object raises the count and lowers it on return or exception.
 */
#include "settings/AtomicFile.h"

#include <atomic>

namespace murivo {

namespace {

std::atomic<int> g_writesInProgress{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

struct WriteInProgress {
    WriteInProgress() { g_writesInProgress.fetch_add(1); }
    ~WriteInProgress() { g_writesInProgress.fetch_sub(1); }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
};

} // namespace

bool AtomicWriteInProgress() {
    return g_writesInProgress.load() > 0;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes, int* error) {
    WriteInProgress inProgress;
    // A bare file name has no parent, so the current folder stands in.
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int failure = detail::ReplaceFileContents(file, folder, bytes);
    if (failure != 0 && error != nullptr)
        *error = failure;
    return failure == 0;
}

} // namespace murivo
