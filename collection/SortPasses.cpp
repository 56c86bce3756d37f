#include "collection/SortPasses.h"

#include "collection/SortWave.h"

#include <initializer_list>

namespace havenlist {

namespace {

// One comparison of a pass on packed words (block end high, key low): the lower word goes up
// when its block end is below the comparison word's key. About every third comparison
// exchanges, at no pattern a branch predictor could learn, so the exchange is done without a
// branch: with two conditional moves where the compiler can be told so (it turns the plain form
// back into a branch), elsewhere with a mask.
inline void compareExchange(std::uint64_t& comparison, std::uint64_t& lower)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                            \
    !defined(HAVENLIST_PORTABLE_SORT_STEP)
    const auto blockEnd = static_cast<std::uint32_t>(lower >> 32);
    const std::uint64_t old = lower;
    asm("cmpl %k[comparison], %[blockEnd]\n\t"
        "cmovb %[comparison], %[lower]\n\t"
        "cmovb %[old], %[comparison]"
        : [lower] "+&r"(lower), [comparison] "+&r"(comparison)
        : [blockEnd] "r"(blockEnd), [old] "r"(old)
        : "cc");
#else
    const std::uint64_t passes =
        std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::uint32_t>(lower >> 32) <
                                                      static_cast<std::uint32_t>(comparison));
    const std::uint64_t flip = (lower ^ comparison) & passes;
    lower ^= flip;
    comparison ^= flip;
#endif
}

std::uint64_t packed(const SortWords& w, std::size_t i)
{
    return std::uint64_t{static_cast<std::uint32_t>(w.blockEnd[i])} << 32 |
           static_cast<std::uint32_t>(w.key[i]);
}

void unpack(const SortWords& w, std::size_t i, std::uint64_t word)
{
    w.key[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
    w.blockEnd[i] = static_cast<std::int32_t>(word >> 32);
}

// Passes first..first+K-1 together: a word is loaded once, goes through all K passes in order
// (pass k sees it as pass k-1 left it, exactly as when the passes run one after another) and is
// stored once. The K comparison words are independent chains the processor can overlap.
template <std::size_t K> void passesTogether(const SortWords& w, std::size_t first)
{
    std::uint64_t comparison[K];
    comparison[0] = packed(w, first);
    for (std::size_t j = 1; j < K; ++j) {
        std::uint64_t word = packed(w, first + j);
        for (std::size_t k = 0; k < j; ++k)
            compareExchange(comparison[k], word);
        comparison[j] = word;
    }
    for (std::size_t d = first + K; d < w.n; ++d) {
        std::uint64_t word = packed(w, d);
        for (std::size_t k = 0; k < K; ++k)
            compareExchange(comparison[k], word);
        unpack(w, d, word);
    }
    for (std::size_t k = 0; k < K; ++k)
        unpack(w, first + k, comparison[k]);
}

std::size_t runPairwisePasses(const SortWords& w, std::size_t first)
{
    // Two measured fastest: more chains gain nothing and crowd the registers.
    constexpr std::size_t kTogether = 2;
    // The last upper row is n-2; a group needs a lower row left for its last pass.
    if (first + kTogether < w.n) {
        passesTogether<kTogether>(w, first);
        return kTogether;
    }
    if (first + 1 >= w.n)
        return 0;
    passesTogether<1>(w, first);
    return 1;
}

} // namespace

bool sortPathRuns(SortPath path)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    switch (path) {
    case SortPath::WaveAvx2:
        return __builtin_cpu_supports("avx2");
    case SortPath::WaveAvx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    default:
        return true;
    }
#else
    return path == SortPath::Pairwise || path == SortPath::Wave;
#endif
}

SortPath fastestSortPath()
{
    static const SortPath fastest = [] {
        for (SortPath path : {SortPath::WaveAvx512, SortPath::WaveAvx2}) {
            if (sortPathRuns(path))
                return path;
        }
        return SortPath::Pairwise;
    }();
    return fastest;
}

std::size_t runExchangePasses(SortWords words, std::size_t first, SortPath path)
{
    if (first + 1 >= words.n)
        return 0;
    switch (path) {
    case SortPath::Pairwise:
        return runPairwisePasses(words, first);
    case SortPath::Wave:
        return runWavePasses(words, first);
    case SortPath::WaveAvx2:
        return runWavePassesAvx2(words, first);
    case SortPath::WaveAvx512:
        return runWavePassesAvx512(words, first);
    }
    return 0;
}

} // namespace havenlist
