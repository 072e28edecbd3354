#pragma once

#include <filesystem>
#include <string>

// Replaces `file` with `bytes` so that a crash or a kill leaves either the old or the new content,
// never a truncated file: a temporary file in the same folder, flushed to disk, then renamed.
// An existing file keeps its permissions.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);
