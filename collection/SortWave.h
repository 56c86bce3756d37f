#pragma once

#include "collection/SortPasses.h"

namespace havenlist {

// The wave: K passes run as a systolic array of K stages, stage s holding the comparison word of
// pass first+s. At every step each stage compares its comparison word with the word it holds
// (exchanging them when the rule says so), then every word moves on to the next stage and the
// next row's word enters stage 0. A row's word therefore meets pass s+1 right after pass s has
// left it, exactly as when the passes run one after another, while all K stages work on
// different rows at once. Stages with no comparison word yet hold "no text", which every real
// word exchanges with (so the first word to arrive becomes the comparison) and which moves
// nothing on the way out.

// Both return the number of passes run (see runExchangePasses).
std::size_t runWavePasses(SortWords words, std::size_t first);
std::size_t runWavePassesAvx2(SortWords words, std::size_t first);
std::size_t runWavePassesAvx512(SortWords words, std::size_t first);

// Writes the vector forms' comparison words back to rows first.. (as many as there are rows
// left): stored from registers of eight lanes, stage s is lane 7 - s % 8 of register s / 8.
void writeLaneComparisons(const SortWords& w, std::size_t first, const std::int32_t* key,
                          const std::int32_t* blockEnd, std::size_t stages);

// The key and block end of no text: above every real key and block end.
inline constexpr std::int32_t kNoText = INT32_MAX;

} // namespace havenlist
