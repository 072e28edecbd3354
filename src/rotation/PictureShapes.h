#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "rotation/MonitorSteps.h"

namespace murivo {

// The shapes of a list's pictures, each read once from its file's header on a thread of its own,
// so no step waits for them: an entry not read yet is unknown (and fits any monitor).
class PictureShapes {
public:
    using NativePath = std::filesystem::path::string_type;

    // `paths` and `entries` as the list keeps them (an entry is offset << 16 | length in
    // `paths`); the reading starts at entry `first`, the next to be shown.
    PictureShapes(NativePath paths, std::vector<std::uint64_t> entries, std::size_t first);
    // Waits for the header being read, if any, and no more.
    ~PictureShapes();
    PictureShapes(const PictureShapes&) = delete;
    PictureShapes& operator=(const PictureShapes&) = delete;

    PictureShape Of(std::uint64_t entry) const;
    // Whether every entry's header has been read.
    bool Done() const { return m_done.load(std::memory_order_acquire); }

private:
    void ReadAll(std::vector<std::uint64_t> order, std::size_t first);

    NativePath m_paths;
    std::vector<std::uint64_t> m_sorted;
    std::unique_ptr<std::atomic<std::uint8_t>[]> m_shapes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_reader;
};

} // namespace murivo
