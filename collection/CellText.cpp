#include "collection/CellText.h"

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
    return text.find_first_of("\r\x1a") != std::string_view::npos;
}

} // namespace havenlist
