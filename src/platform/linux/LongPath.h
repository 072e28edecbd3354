#pragma once

#include <string>
#include <sys/stat.h>

namespace murivo {

// A path of any length that the system can open: one longer than a single call takes
// (PATH_MAX) is walked from folder to folder, each step shorter than that.

// As open(path, flags): a descriptor, or -1 with errno set.
int OpenAnyLength(const std::string& path, int flags);
// As stat(path, &info), following links: false with errno set when it fails.
bool StatAnyLength(const std::string& path, struct stat& info);

} // namespace murivo
