#include "collection/SortWave.h"

#include <algorithm>

namespace havenlist {

namespace {

// The wave in plain code. The words in flight sit in a ring instead of moving: the word at stage
// s in step t is ring[(t - s) % K], so a step only writes the entering row over the leaving one.
template <std::size_t K> void wave(const SortWords& w, std::size_t first)
{
    static_assert((K & (K - 1)) == 0, "the ring is indexed with a mask");
    std::int32_t compKey[K], compEnd[K], ringKey[K], ringEnd[K];
    std::fill_n(compKey, K, kNoText);
    std::fill_n(compEnd, K, kNoText);
    std::fill_n(ringKey, K, kNoText);
    std::fill_n(ringEnd, K, kNoText);
    const std::size_t inputs = w.n - first;
    std::int32_t* const key = w.key + first;
    std::int32_t* const blockEnd = w.blockEnd + first;
    // Row first+i enters stage 0 at step i and leaves stage K-1 at step i+K-1; the first K rows
    // stay behind as the comparison words, so only the later ones are written back on the way.
    for (std::size_t t = 0; t + 1 < inputs + K; ++t) {
        const std::size_t entering = t % K;
        ringKey[entering] = t < inputs ? key[t] : kNoText;
        ringEnd[entering] = t < inputs ? blockEnd[t] : kNoText;
        for (std::size_t s = 0; s < K; ++s) {
            const std::size_t slot = (t - s) % K;
            // Branch-free, as the exchanges follow no pattern a predictor could learn.
            const std::int32_t exchange = -static_cast<std::int32_t>(compKey[s] > ringEnd[slot]);
            const std::int32_t flipKey = (compKey[s] ^ ringKey[slot]) & exchange;
            const std::int32_t flipEnd = (compEnd[s] ^ ringEnd[slot]) & exchange;
            compKey[s] ^= flipKey;
            ringKey[slot] ^= flipKey;
            compEnd[s] ^= flipEnd;
            ringEnd[slot] ^= flipEnd;
        }
        if (t + 1 >= 2 * K) {
            const std::size_t leaving = (t + 1) % K;
            key[t + 1 - K] = ringKey[leaving];
            blockEnd[t + 1 - K] = ringEnd[leaving];
        }
    }
    for (std::size_t s = 0; s < K && s < inputs; ++s) {
        key[s] = compKey[s];
        blockEnd[s] = compEnd[s];
    }
}

} // namespace

void writeLaneComparisons(const SortWords& w, std::size_t first, const std::int32_t* key,
                          const std::int32_t* blockEnd, std::size_t stages)
{
    for (std::size_t s = 0; s < stages && first + s < w.n; ++s) {
        const std::size_t lane = 8 * (s / 8) + 7 - s % 8;
        w.key[first + s] = key[lane];
        w.blockEnd[first + s] = blockEnd[lane];
    }
}

std::size_t runWavePasses(SortWords words, std::size_t first)
{
    constexpr std::size_t kStages = 8;
    wave<kStages>(words, first);
    return std::min(kStages, words.n - 1 - first);
}

} // namespace havenlist
