#include "collection/SortPasses.h"

namespace havenlist {

namespace {

// One comparison of a pass: the lower word goes up when its block end is below the comparison
// word's key. About every third comparison exchanges, at no pattern a branch predictor could
// learn, so the exchange is done without a branch: with two conditional moves where the
// compiler can be told so (it turns the plain form back into a branch), elsewhere with a mask.
inline void compareExchange(std::uint64_t& comparison, std::uint64_t& lower)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                          \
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

// Passes first..first+K-1 together: a word is loaded once, goes through all K passes in order
// (pass k sees it as pass k-1 left it, exactly as when the passes run one after another) and is
// stored once. The K comparison words are independent chains the processor can overlap.
template <std::size_t K>
void passesTogether(std::uint64_t* keys, std::size_t n, std::size_t first)
{
    std::uint64_t comparison[K];
    comparison[0] = keys[first];
    for (std::size_t j = 1; j < K; ++j) {
        std::uint64_t word = keys[first + j];
        for (std::size_t k = 0; k < j; ++k)
            compareExchange(comparison[k], word);
        comparison[j] = word;
    }
    for (std::size_t d = first + K; d < n; ++d) {
        std::uint64_t word = keys[d];
        for (std::size_t k = 0; k < K; ++k)
            compareExchange(comparison[k], word);
        keys[d] = word;
    }
    for (std::size_t k = 0; k < K; ++k)
        keys[first + k] = comparison[k];
}

} // namespace

std::size_t runExchangePasses(std::uint64_t* keys, std::size_t n, std::size_t first)
{
    // Two measured fastest: more chains gain nothing and crowd the registers.
    constexpr std::size_t kTogether = 2;
    // The last upper row is n-2; a group needs a lower row left for its last pass.
    if (first + kTogether < n) {
        passesTogether<kTogether>(keys, n, first);
        return kTogether;
    }
    if (first + 1 >= n)
        return 0;
    passesTogether<1>(keys, n, first);
    return 1;
}

} // namespace havenlist
