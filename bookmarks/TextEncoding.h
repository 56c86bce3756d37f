#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// The one rule for bytes that are not UTF-8, on import and on export alike: every valid UTF-8
// sequence is kept, and every other byte is read as Windows-1252 (the code page older
// collections and older browsers' exports were written in; its five unassigned bytes read as
// the control characters of the same number, as browsers read them).
bool isUtf8(std::string_view bytes);
std::string utf8FromAnyBytes(std::string_view bytes);
// The length of the valid UTF-8 sequence that starts at byte `i`, or 0 when the byte there
// starts none.
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t i);

// Bytes in a declared character set, converted to UTF-8 (by iconv); a byte the character set
// cannot read is read by the rule above. Returns false when the character set is unknown.
bool convertToUtf8(std::string_view bytes, const std::string& charset, std::string& out);

// The byte-order mark a text starts with: its length (0 for none) and the character set it
// names. Only UTF-8's and UTF-16's count, as browsers count them.
struct ByteOrderMark {
    std::size_t length = 0;
    const char* charset = "UTF-8";
};
ByteOrderMark byteOrderMark(std::string_view bytes);
// A text as every reader of text takes it: after a UTF-8 mark, the rest; after a UTF-16 mark,
// the rest converted to UTF-8 into `converted`; without a mark, the bytes themselves.
std::string_view textAfterByteOrderMark(std::string_view bytes, std::string& converted);

// Whether a character set named inside a text whose markup reads as ASCII can be that text's:
// one that reads that ASCII as itself. UTF-16, UTF-32, UTF-7 and the like cannot (browsers read
// a document that names them as UTF-8), nor can a name iconv does not know.
bool fitsEightBitText(const std::string& charset);

void appendUtf8(std::string& out, char32_t c);
// The same written at `out`, which has room for four bytes; returns the end. Inline: the
// readers that convert whole strings call it for every character.
inline char* putUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The character a byte stands for in Windows-1252, by the rule above.
char32_t fromWindows1252(unsigned char byte);

// A cell's text as an exported file carries it: UTF-8 by the rule above, and then every
// character that a bookmark file cannot hold written as a visible sign: NUL and the other C0
// controls except tab and line feed, and DEL, become their Unicode control pictures (U+2400 +
// the code, U+2421 for DEL), and the non-characters U+FFFE and U+FFFF become U+FFFD.
std::string exportedText(std::string_view cell);

} // namespace havenlist::bookmarks
