#pragma once

#include <filesystem>
#include <string>

namespace murivo {

// Replaces `file` with `bytes` so that a crash or a kill leaves either the old or the new content,
// never a truncated file: a temporary file in the same folder, flushed to disk, renamed over the
// file, then the folder flushed so that the new name survives a power loss. An existing file keeps
// its permissions. Temporary files that an earlier, interrupted write left behind are removed.
// On failure `error` (when given) receives the system's error code.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes,
                         int* error = nullptr);

namespace detail {
// The write itself, one per system (platform/<os>/AtomicReplace.cpp): 0, or the system's error
// code with the old file left as it was.
int ReplaceFileContents(const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& bytes);
} // namespace detail

// True while some thread is inside WriteFileAtomically. Safe to call from a signal handler.
bool AtomicWriteInProgress();

} // namespace murivo
