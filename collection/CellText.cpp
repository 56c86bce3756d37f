#include "collection/CellText.h"

#include <algorithm>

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
    // A plain loop: find_first_of would search its set once for every byte.
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\x1a'; });
}

} // namespace havenlist
