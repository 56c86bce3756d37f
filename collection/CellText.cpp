#include "collection/CellText.h"

#include "collection/ByteWords.h"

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
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (words::hasByteBelow(words::wordAt(text.data() + i), 0x20) &&
            std::any_of(text.begin() + i, text.begin() + i + 8, changes))
            return true;
    }
    return std::any_of(text.begin() + i, text.end(), changes);
}

} // namespace havenlist
