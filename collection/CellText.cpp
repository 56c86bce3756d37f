#include "collection/CellText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace havenlist {

std::string storableCellText(std::string text)
{
    makeStorable(text);
    return text;
}

void makeStorable(std::string& text)
{
    for (char& c : text)
        if (c == '\r' || c == '\x1a')
            c = ' ';
}

bool needsStoring(std::string_view text)
{
    auto changes = [](char c) { return c == '\r' || c == '\x1a'; };
    // Eight bytes at a time, and only those with a control byte among them one by one (a plain
    // loop: find_first_of would search its set once for every byte).
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        if (((w - kOnes * 0x20) & ~w & kHighs) != 0 &&
            std::any_of(text.begin() + i, text.begin() + i + 8, changes))
            return true;
    }
    return std::any_of(text.begin() + i, text.end(), changes);
}

} // namespace havenlist
