#pragma once

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// Appends HTML text (UTF-8) with its character references decoded: named ones from HTML's list
// (the semicolon required), decimal and hexadecimal ones (as HTML reads them: 0, surrogates
// and values beyond Unicode become U+FFFD, 0x80..0x9F are read as Windows-1252). CR LF and a
// lone CR become LF, as an HTML parser sees line ends.
void appendHtmlText(std::string& out, std::string_view text);

// Case-insensitive comparison with an ASCII lower-case word.
bool equalsLower(std::string_view text, std::string_view lower);

} // namespace havenlist::bookmarks
