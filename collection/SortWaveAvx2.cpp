#include "collection/SortWave.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace havenlist {

namespace {

// The wave with eight stages to a register of eight 32-bit lanes and kVectors registers in a
// row. Stage s = 8v + 7 - j is lane j of register v: words move from lane 7 towards lane 0 and on
// into lane 7 of the next register, so a word leaves the last stage in lane 0, and storing that
// whole register at its row puts it in place while the other seven lanes land on the rows after
// it, which are still to be written with their own words. Keys and block ends are below
// INT32_MAX ("no text"), so the signed comparison is the unsigned one.
constexpr std::size_t kVectors = 3;
constexpr std::size_t kStages = 8 * kVectors;

struct Lanes {
    __m256i key;
    __m256i end;
};

// Takes b's lanes where the mask is set, a's elsewhere.
__attribute__((target("avx2"))) inline __m256i select(__m256i a, __m256i b, __m256i mask)
{
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                _mm256_castsi256_ps(mask)));
}

__attribute__((target("avx2"))) inline void compareExchange(Lanes& comparison, Lanes& word)
{
    const __m256i exchange = _mm256_cmpgt_epi32(comparison.key, word.end);
    const __m256i key = select(comparison.key, word.key, exchange);
    const __m256i end = select(comparison.end, word.end, exchange);
    word.key = select(word.key, comparison.key, exchange);
    word.end = select(word.end, comparison.end, exchange);
    comparison.key = key;
    comparison.end = end;
}

__attribute__((target("avx2"))) void wave(const SortWords& w, std::size_t first)
{
    const __m256i none = _mm256_set1_epi32(kNoText);
    const __m256i towardsLaneZero = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    Lanes comparison[kVectors];
    Lanes word[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v)
        comparison[v] = word[v] = Lanes{none, none};

    const std::size_t inputs = w.n - first;
    std::int32_t* const key = w.key;
    std::int32_t* const blockEnd = w.blockEnd;
    const std::int32_t* inKey = key + first;
    const std::int32_t* inEnd = blockEnd + first;
    // The loops over registers are unrolled so that every register stays one.
    for (std::size_t t = 0; t + 1 < inputs + kStages; ++t) {
        // Every word one stage on: lane 7 of each register takes lane 0 of the one before it,
        // the first register's the next row.
        Lanes turned[kVectors];
#pragma GCC unroll 8
        for (std::size_t v = 0; v < kVectors; ++v) {
            turned[v].key = _mm256_permutevar8x32_epi32(word[v].key, towardsLaneZero);
            turned[v].end = _mm256_permutevar8x32_epi32(word[v].end, towardsLaneZero);
        }
        const __m256i nextKey = t < inputs ? _mm256_set1_epi32(inKey[t]) : none;
        const __m256i nextEnd = t < inputs ? _mm256_set1_epi32(inEnd[t]) : none;
        word[0].key = _mm256_blend_epi32(turned[0].key, nextKey, 0x80);
        word[0].end = _mm256_blend_epi32(turned[0].end, nextEnd, 0x80);
#pragma GCC unroll 8
        for (std::size_t v = 1; v < kVectors; ++v) {
            word[v].key = _mm256_blend_epi32(turned[v].key, turned[v - 1].key, 0x80);
            word[v].end = _mm256_blend_epi32(turned[v].end, turned[v - 1].end, 0x80);
        }
#pragma GCC unroll 8
        for (std::size_t v = 0; v < kVectors; ++v)
            compareExchange(comparison[v], word[v]);
        // Row first+i enters at step i and leaves the last stage at step i+kStages-1, where it
        // is written back; the first kStages rows stay behind as the comparison words. Lane 0
        // of the last register is the row's word; the other lanes fall on the rows after it,
        // which get their own words later.
        if (t + 1 >= 2 * kStages) {
            const std::size_t row = first + t + 1 - kStages;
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

std::size_t runWavePassesAvx2(SortWords words, std::size_t first)
{
    wave(words, first);
    return std::min(kStages, words.n - 1 - first);
}

} // namespace havenlist

#else

namespace havenlist {

// Never chosen: sortPathRuns says no AVX2 here.
std::size_t runWavePassesAvx2(SortWords words, std::size_t first)
{
    return runWavePasses(words, first);
}

} // namespace havenlist

#endif
