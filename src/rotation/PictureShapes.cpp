#include "rotation/PictureShapes.h"

#include <algorithm>

#include "rotation/PictureHeader.h"

namespace murivo {

PictureShapes::PictureShapes(NativePath paths, std::vector<std::uint64_t> entries,
                             std::size_t first)
    : m_paths(std::move(paths)), m_sorted(entries),
      m_shapes(std::make_unique<std::atomic<std::uint8_t>[]>(entries.size())) {
    std::sort(m_sorted.begin(), m_sorted.end());
    for (std::size_t i = 0; i < m_sorted.size(); ++i)
        m_shapes[i].store(static_cast<std::uint8_t>(PictureShape::kUnknown),
                          std::memory_order_relaxed);
    m_reader = std::thread(&PictureShapes::ReadAll, this, std::move(entries), first);
}

PictureShapes::~PictureShapes() {
    m_stop.store(true, std::memory_order_relaxed);
    m_reader.join();
}

PictureShape PictureShapes::Of(std::uint64_t entry) const {
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), entry);
    if (at == m_sorted.end() || *at != entry)
        return PictureShape::kUnknown;
    return static_cast<PictureShape>(
        m_shapes[static_cast<std::size_t>(at - m_sorted.begin())].load(std::memory_order_relaxed));
}

void PictureShapes::ReadAll(std::vector<std::uint64_t> order, std::size_t first) {
    const std::size_t count = order.size();
    for (std::size_t step = 0; step < count; ++step) {
        if (m_stop.load(std::memory_order_relaxed))
            return;
        const std::uint64_t entry = order[(first + step) % count];
        const std::filesystem::path file(
            m_paths.substr(static_cast<std::size_t>(entry >> 16), entry & 0xFFFF));
        const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), entry);
        m_shapes[static_cast<std::size_t>(at - m_sorted.begin())].store(
            static_cast<std::uint8_t>(ReadPictureShape(file)), std::memory_order_relaxed);
    }
    m_done.store(true, std::memory_order_release);
}

} // namespace murivo
