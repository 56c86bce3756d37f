#include "collection/SortWave.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace havenlist {

namespace {

// The AVX2 wave's layout (see SortWaveAvx2.cpp) with what AVX-512 adds to 256-bit registers:
// one instruction moves a register's words on by a stage and takes the word from the register
// before it, exchanges are masked moves, and 32 registers hold more stages without spilling.
constexpr std::size_t kVectors = 6;
constexpr std::size_t kStages = 8 * kVectors;

#define HAVENLIST_AVX512 __attribute__((target("avx512f,avx512vl")))

struct Lanes {
    __m256i key;
    __m256i end;
};

HAVENLIST_AVX512 inline void compareExchange(Lanes& comparison, Lanes& word)
{
    const __mmask8 exchange = _mm256_cmpgt_epi32_mask(comparison.key, word.end);
    const __m256i key = _mm256_mask_blend_epi32(exchange, comparison.key, word.key);
    const __m256i end = _mm256_mask_blend_epi32(exchange, comparison.end, word.end);
    word.key = _mm256_mask_blend_epi32(exchange, word.key, comparison.key);
    word.end = _mm256_mask_blend_epi32(exchange, word.end, comparison.end);
    comparison.key = key;
    comparison.end = end;
}

HAVENLIST_AVX512 void wave(const SortWords& w, std::size_t first)
{
    const __m256i none = _mm256_set1_epi32(kNoText);
    Lanes comparison[kVectors];
    Lanes word[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v)
        comparison[v] = word[v] = Lanes{none, none};

    const std::size_t inputs = w.n - first;
    std::int32_t* const key = w.key + first;
    std::int32_t* const blockEnd = w.blockEnd + first;
    for (std::size_t t = 0; t + 1 < inputs + kStages; ++t) {
        // From the last register back: lanes 1..7 move down a lane, lane 7 takes lane 0 of the
        // register before (not yet moved), the first register's the next row.
#pragma GCC unroll 8
        for (std::size_t v = kVectors - 1; v > 0; --v) {
            word[v].key = _mm256_alignr_epi32(word[v - 1].key, word[v].key, 1);
            word[v].end = _mm256_alignr_epi32(word[v - 1].end, word[v].end, 1);
        }
        const __m256i nextKey = t < inputs ? _mm256_set1_epi32(key[t]) : none;
        const __m256i nextEnd = t < inputs ? _mm256_set1_epi32(blockEnd[t]) : none;
        word[0].key = _mm256_alignr_epi32(nextKey, word[0].key, 1);
        word[0].end = _mm256_alignr_epi32(nextEnd, word[0].end, 1);
#pragma GCC unroll 8
        for (std::size_t v = 0; v < kVectors; ++v)
            compareExchange(comparison[v], word[v]);
        if (t + 1 >= 2 * kStages) {
            const std::size_t row = t + 1 - kStages;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(key + row), word[kVectors - 1].key);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(blockEnd + row), word[kVectors - 1].end);
        }
    }

    alignas(32) std::int32_t compKey[kStages];
    alignas(32) std::int32_t compEnd[kStages];
    for (std::size_t v = 0; v < kVectors; ++v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(compKey + 8 * v), comparison[v].key);
        _mm256_store_si256(reinterpret_cast<__m256i*>(compEnd + 8 * v), comparison[v].end);
    }
    writeLaneComparisons(w, first, compKey, compEnd, kStages);
}

} // namespace

std::size_t runWavePassesAvx512(SortWords words, std::size_t first)
{
    wave(words, first);
    return std::min(kStages, words.n - 1 - first);
}

} // namespace havenlist

#else

namespace havenlist {

// Never chosen: sortPathRuns says no AVX-512 here.
std::size_t runWavePassesAvx512(SortWords words, std::size_t first)
{
    return runWavePasses(words, first);
}

} // namespace havenlist

#endif
