#pragma once

#include <string>
#include <string_view>

namespace havenlist {

// The text as a collection file can carry it in a cell: CR and SUB, which would end the line or
// the whole file for the reader, become blanks.
std::string storableCellText(std::string text);
// The same in place.
void makeStorable(std::string& text);
// Whether the text holds a byte that makeStorable() changes.
bool needsStoring(std::string_view text);

} // namespace havenlist
