/*
 * Copies text into `out` in runs of plain bytes, halting at each '&' and each CR. At an '&',
 * `reference` tries to decode and append one character and returns the bytes it used; 0 leaves the
 * '&' as it stands. Decoded output is not scanned again, so "&amp;lt;" gives "&lt;" and "&#13;"
 * leaves a CR in place.
 */
#include "bookmarks/HtmlText.h"

#include "bookmarks/TextEncoding.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdint>

namespace havenlist::bookmarks {
namespace {

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char32_t numericReference(std::uint64_t value)
{
    constexpr char32_t kReplacement = 0xFFFD;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    // "&#128;" thus gives the euro sign, byte 0x80 in Windows-1252, and not the control character
    // U+0080.
    if (value >= 0x80 && value <= 0x9F)
        return fromWindows1252(static_cast<unsigned char>(value));
    return static_cast<char32_t>(value);
}

// Decodes the reference starting at text[i] == '&' into `out`; returns the bytes it took, or 0
// when it is no reference (the '&' then stands for itself).
std::size_t reference(std::string& out, std::string_view text, std::size_t i)
{
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '#') {
        ++j;
        const bool hex = j < text.size() && (text[j] | 0x20) == 'x';
        if (hex)
            ++j;
        const std::size_t digitsStart = j;
        std::uint64_t value = 0;
        for (; j < text.size(); ++j) {
            const int d =
                hex ? hexValue(text[j]) : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);
            if (d < 0)
                break;
            // Past the last code point the value stops growing while its digits are still taken:
            // no length of number overflows, and `numericReference` makes it U+FFFD.
            if (value <= 0x10FFFF)
                value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
        }
        if (j == digitsStart)
            return 0;
        if (j < text.size() && text[j] == ';')
            ++j;
        appendUtf8(out, numericReference(value));
        return j - i;
    }
    // A name runs to 32 characters at most; a longer one stops at a letter or digit instead of ';'
    // and is refused below.
    while (j < text.size() && isAlnum(text[j]) && j - i <= 32)
        ++j;
    if (j == i + 1 || j >= text.size() || text[j] != ';')
        return 0;
    // htmlEntityLookup needs a terminated string, which a view into the text is not.
    const std::string name(text.substr(i + 1, j - i - 1));
    const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    if (!entity)
        return 0;
    appendUtf8(out, entity->value);
    return j + 1 - i;
}

} // namespace

void appendHtmlText(std::string& out, std::string_view text)
{
    // The next '&' and the next CR, each looked for again only once passed (most texts have
    // neither, and memchr finds that fastest).
    std::size_t amp = text.find('&'), cr = text.find('\r');
    std::size_t i = 0;
    while (true) {
        // A search that found nothing left npos, the largest value, so the minimum falls back to
        // the text's end.
        const std::size_t stop = std::min({amp, cr, text.size()});
        out.append(text.data() + i, stop - i);
        if (stop == text.size())
            break;
        if (stop == cr) {
            out += '\n';
            i = stop + 1;
            if (i < text.size() && text[i] == '\n')
                ++i;
        } else if (const std::size_t taken = reference(out, text, stop)) {
            i = stop + taken;
        } else {
            out += '&';
            i = stop + 1;
        }
        // npos is never below i: a character that has run out is not searched for again.
        if (amp < i)
            amp = text.find('&', i);
        if (cr < i)
            cr = text.find('\r', i);
    }
}

} // namespace havenlist::bookmarks
