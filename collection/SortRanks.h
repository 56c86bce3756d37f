#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace havenlist {

// The texts' places in unsigned byte order, with which the column sort's exchange rule becomes
// one integer comparison. Every text gets its own key (equal texts by their index), and a block
// end: the last key held by a text that begins with it. The lower text L then goes up past the
// comparison text U exactly when blockEnd[L] < key[U]:
// - texts beginning with L hold the keys from L's own up to blockEnd[L], so a U above them is
//   greater at a differing byte, and a U within them (L itself, an equal text, or a text L
//   begins) never exchanges;
// - empty texts hold the first keys and their block end is the last of those, so an empty L
//   passes every non-empty U and an empty U is passed by nothing.
struct SortRanks {
    std::vector<std::uint32_t> key;      // per text
    std::vector<std::uint32_t> blockEnd; // per text, >= key
    std::vector<std::int32_t> byKey;     // the text holding each key
};

SortRanks rankTexts(const std::vector<std::string_view>& texts);

} // namespace havenlist
