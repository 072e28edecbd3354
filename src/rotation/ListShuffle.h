#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace murivo {

// The rand()-based draws stay for lists the C library's rand() (RAND_MAX 32767 on Windows) could
// always complete: up to this many entries.
inline constexpr std::size_t kRandDrawLimit = 32768;

// Seeds rand() with `seed` and draws rand() % size until every entry has been drawn once, in the
// order drawn: the order the program has always given such a list for the same seed.
void ShuffleWithRand(std::vector<std::uint64_t>& entries, unsigned int seed);

// A Fisher-Yates shuffle driven by SplitMix64 from `seed`: every order equally likely, for lists of
// any length.
void ShuffleFisherYates(std::span<std::uint64_t> entries, std::uint64_t seed);

} // namespace murivo
