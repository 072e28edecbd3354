#include "rotation/ListShuffle.h"

#include <cstdlib>
#include <utility>

namespace murivo {

void ShuffleWithRand(std::vector<std::uint64_t>& entries, unsigned int seed) {
    const std::size_t n = entries.size();
    std::srand(seed);
    std::vector<bool> used(n, false);
    std::vector<std::uint64_t> result;
    result.reserve(n);
    while (result.size() < n) {
        const std::size_t c = static_cast<unsigned int>(std::rand()) % n;
        if (used[c])
            continue;
        used[c] = true;
        result.push_back(entries[c]);
    }
    entries = std::move(result);
}

void ShuffleFisherYates(std::span<std::uint64_t> entries, std::uint64_t seed) {
    // SplitMix64: a 64-bit generator fast enough that the shuffle is bound by memory. Taking the
    // draw modulo i + 1 biases it by less than 2^-40 for any list that fits in memory.
    std::uint64_t state = seed;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    if (entries.empty())
        return;
    for (std::size_t i = entries.size() - 1; i > 0; --i) {
        const auto j = static_cast<std::size_t>(next() % (i + 1));
        std::swap(entries[i], entries[j]);
    }
}

} // namespace murivo
