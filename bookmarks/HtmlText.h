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
inline bool equalsLower(std::string_view text, std::string_view lower)
{
    // Inline: most calls compare a tag or attribute name with a short constant.
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace havenlist::bookmarks
