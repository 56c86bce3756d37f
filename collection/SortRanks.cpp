#include "collection/SortRanks.h"

#include <algorithm>
#include <numeric>

namespace havenlist {

SortRanks rankTexts(const std::vector<std::string_view>& texts)
{
    const std::size_t n = texts.size();
    SortRanks out;
    out.byKey.resize(n);
    std::iota(out.byKey.begin(), out.byKey.end(), 0);
    // string_view compares through char_traits<char>, which orders bytes as unsigned values.
    std::sort(out.byKey.begin(), out.byKey.end(), [&](std::int32_t a, std::int32_t b) {
        const int c = texts[a].compare(texts[b]);
        return c != 0 ? c < 0 : a < b;
    });

    // Runs of equal texts: first keys, one per distinct text, with a sentinel at the end.
    std::vector<std::uint32_t> runStart;
    for (std::uint32_t k = 0; k < n; ++k) {
        if (k == 0 || texts[out.byKey[k]] != texts[out.byKey[k - 1]])
            runStart.push_back(k);
    }
    const std::size_t runs = runStart.size();
    runStart.push_back(static_cast<std::uint32_t>(n));

    // Texts beginning with a given text follow it directly in byte order, so a stack of the
    // open beginnings closes each block at the first run that does not continue it. The empty
    // text is kept out: its block is its own run.
    std::vector<std::uint32_t> runEnd(runs);
    std::vector<std::size_t> open;
    for (std::size_t r = 0; r < runs; ++r) {
        const std::string_view text = texts[out.byKey[runStart[r]]];
        while (!open.empty() && !text.starts_with(texts[out.byKey[runStart[open.back()]]])) {
            runEnd[open.back()] = runStart[r] - 1;
            open.pop_back();
        }
        if (text.empty())
            runEnd[r] = runStart[r + 1] - 1;
        else
            open.push_back(r);
    }
    for (std::size_t r : open)
        runEnd[r] = static_cast<std::uint32_t>(n) - 1;

    out.key.resize(n);
    out.blockEnd.resize(n);
    for (std::size_t r = 0; r < runs; ++r) {
        for (std::uint32_t k = runStart[r]; k < runStart[r + 1]; ++k) {
            out.key[out.byKey[k]] = k;
            out.blockEnd[out.byKey[k]] = runEnd[r];
        }
    }
    return out;
}

} // namespace havenlist
