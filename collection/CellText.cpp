#include "collection/CellText.h"

namespace havenlist {

std::string storableCellText(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\x1a')
            c = ' ';
    return text;
}

} // namespace havenlist
