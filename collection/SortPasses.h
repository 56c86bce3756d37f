#pragma once

#include <cstddef>
#include <cstdint>

namespace havenlist {

// The inner loops of the column sort on integer words (see SortRanks): key[i] and blockEnd[i]
// belong to the text at place i. A pass with upper row b carries a comparison word down the rows
// below b; a lower word goes up past it, and the comparison takes it, exactly when the lower
// word's block end is below the comparison's key.
struct SortWords {
    std::int32_t* key;
    std::int32_t* blockEnd;
    std::size_t n; // rows; both arrays hold kSortWordsPadding entries more, which the wave may
                   // overwrite with anything
};

inline constexpr std::size_t kSortWordsPadding = 8;

// The ways of running the passes. Each gives exactly the words of the passes run one after
// another; they differ only in how many passes share one sweep over the rows.
enum class SortPath {
    Pairwise,   // two passes per sweep, each word taken through both in turn; portable
    Wave,       // a wave of eight passes moving down the rows together (see SortWave.h); portable,
                // the plain form of the two below, slower than the pairs without vector registers
    WaveAvx2,   // the same wave in AVX2 registers, 24 passes per sweep
    WaveAvx512, // the same wave with AVX-512's lane moves and masks, 48 passes per sweep
};

// Whether this processor can run the path (the AVX2 wave needs AVX2, the AVX-512 wave AVX-512F
// and VL).
bool sortPathRuns(SortPath path);

// The fastest path this processor can run: AVX-512, then AVX2, then the portable pairs.
SortPath fastestSortPath();

// Runs the exchange passes with upper rows first, first+1, ... (as many as the path takes at
// once, fewer at the end) and returns how many it ran; 0 once first >= n - 1. The path must run
// on this processor.
std::size_t runExchangePasses(SortWords words, std::size_t first, SortPath path);

} // namespace havenlist
