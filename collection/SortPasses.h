#pragma once

#include <cstddef>
#include <cstdint>

namespace havenlist {

// The inner loops of the column sort on packed keys: each word holds a text's block end in its
// high half and its key in the low half (see SortRanks). Runs the exchange passes with upper
// rows first, first+1, ... (two, or one at the end) over keys[first..n-1] and returns
// how many it ran.
std::size_t runExchangePasses(std::uint64_t* keys, std::size_t n, std::size_t first);

} // namespace havenlist
