#pragma once

#include <string>

namespace havenlist {

// The text as a collection file can carry it in a cell: CR and SUB, which would end the line or
// the whole file for the reader, become blanks.
std::string storableCellText(std::string text);

} // namespace havenlist
