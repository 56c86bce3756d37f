#pragma once

#include <string>
#include <string_view>

namespace havenlist::cli {

// A cell as one field of a line that hvl prints: nothing in it can end the line, split a field
// or drive the terminal. A backslash becomes "\\", tab, line feed and carriage return "\t",
// "\n" and "\r", and every other control byte "\xHH" (two lower-case hex digits): NUL to 0x1F,
// DEL, the bytes of a C1 control (U+0080 to U+009F) written in UTF-8, and a byte 0x80 to 0x9F
// that is not part of valid UTF-8 (a terminal reading 8-bit text takes it as a C1 control).
// Each escape stands for one byte of the cell, so the form is unambiguous and can be undone;
// every other byte, valid UTF-8 or not, is printed as it is.
std::string escapedField(std::string_view cell);

// What the help says about it, for the commands that print cells.
inline constexpr const char* kEscapedFieldsHelp =
    "A backslash and the control characters of a cell are printed escaped, one escape a byte: "
    "\\\\ \\t \\n \\r, and \\xHH for the others (ESC as \\x1b).";

} // namespace havenlist::cli
