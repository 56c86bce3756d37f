/*
 * Recognises and converts text encodings, with UTF-8 as the common result. The strict sequence
 * check underlies both the test for UTF-8 and the byte-by-byte fallback, which also steps in where
 * iconv stops at a byte it cannot read. Export runs the same fallback first and replaces
 * characters afterwards, so its second pass can rely on valid UTF-8.
 */
#include "bookmarks/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>

namespace havenlist::bookmarks {
namespace {

// Windows-1252's bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// The caller must give an `i` inside the text. Each branch checks the bytes left before it looks
// at them, so a sequence cut off at the end gives 0. So do lead bytes 0x80 to 0xC1 and those from
// 0xF5 up.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    const std::size_t left = s.size() - i;
    auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(1) || !cont(2))
            return 0;
        // E0 A0 80 is U+0800, the first character that needs three bytes, and ED A0 80 would be
        // the surrogate U+D800.
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) // overlong, surrogate
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(1) || !cont(2) || !cont(3))
            return 0;
        // F0 90 80 80 is U+10000, the first that needs four bytes; F4 90 80 80 would be U+110000.
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) // overlong, beyond U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}

namespace {

void appendByRule(std::string& out, std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8SequenceAt(bytes, i);
        if (n) {
            out.append(bytes.data() + i, n);
            i += n;
        } else {
            // Only one byte is given up, so a valid sequence right after it is still found: E2 82
            // 41 becomes U+00E2, U+201A and "A".
            appendUtf8(out, fromWindows1252(static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
}

struct IconvClose {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

} // namespace

char32_t fromWindows1252(unsigned char byte)
{
    // 0x80 gives U+20AC from the table, while 0xE9 is its own code, U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

void appendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    out.append(bytes, putUtf8(bytes, c));
}

bool isUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // ASCII runs, the bulk of every bookmark file, eight bytes at a time.
        while (i + 8 <= bytes.size()) {
            std::uint64_t word;
            __builtin_memcpy(&word, bytes.data() + i, 8);
            // A set top bit means a byte outside ASCII somewhere in the eight. The check below
            // then takes one sequence, and the fast loop tries again from there; a tail shorter
            // than eight bytes also goes that way.
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= bytes.size())
            break;
        const std::size_t n = utf8SequenceAt(bytes, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

std::string utf8FromAnyBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    appendByRule(out, bytes);
    return out;
}

// `out` is left as it was when the character set is unknown. It must not be the string that
// `bytes` views, since it is cleared before the input is read.
bool convertToUtf8(std::string_view bytes, const std::string& charset, std::string& out)
{
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    const std::unique_ptr<void, IconvClose> closer(cd);
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 4);
    // iconv's signature wants a non-const pointer, but it only moves the pointer and does not
    // write to the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char block[64 * 1024];
    while (inLeft > 0) {
        char* to = block;
        std::size_t toLeft = sizeof block;
        const std::size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
        // Whatever was converted before a stop is kept first, so the fallback byte below lands in
        // its right place.
        out.append(block, static_cast<std::size_t>(to - block));
        if (r != static_cast<std::size_t>(-1))
            continue;
        // The block is full, not the input bad: iconv has already moved `in` past what it
        // converted, so the next round goes on from there.
        if (errno == E2BIG)
            continue;
        // A byte the character set cannot read, or a sequence cut off at the end.
        appendByRule(out, std::string_view(in, 1));
        ++in;
        --inLeft;
        // Puts the converter back in its initial state, so that a shift begun before the bad byte
        // does not carry over to the bytes after it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* to = block;
    std::size_t toLeft = sizeof block;
    // Some conversions hold a character back until they see the next one; this call writes it out.
    iconv(cd, nullptr, nullptr, &to, &toLeft);
    out.append(block, static_cast<std::size_t>(to - block));
    return true;
}

ByteOrderMark byteOrderMark(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {3, "UTF-8"};
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        return {2, "UTF-16"};
    return {};
}

// The result views either `bytes` or `converted`, so both must stay alive and unchanged while it
// is used.
std::string_view textAfterByteOrderMark(std::string_view bytes, std::string& converted)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.length == 2) {
        // iconv's UTF-16 takes the mark itself to learn the byte order.
        convertToUtf8(bytes, mark.charset, converted);
        return converted;
    }
    return bytes.substr(mark.length);
}

bool fitsEightBitText(const std::string& charset)
{
    // What a declaration and the markup around it are made of ('+' shifts UTF-7; backslash and
    // tilde are left out, which Shift_JIS reads as yen and overline).
    static constexpr std::string_view kMarkup =
        "<?xml version='1.0' encoding=\"x-y_z.1:2\"?><meta charset=a+b;> #%&()*,@[]^`{|}\n";
    const iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    const std::unique_ptr<void, IconvClose> closer(cd);
    char in[kMarkup.size()], out[kMarkup.size() * 4];
    std::copy(kMarkup.begin(), kMarkup.end(), in);
    char* from = in;
    char* to = out;
    std::size_t fromLeft = sizeof in, toLeft = sizeof out;
    // The second call flushes what the converter still holds, so that the comparison sees the
    // whole output. UTF-16 fails it because it reads "<?" as a single character.
    if (iconv(cd, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1))
        return false;
    return std::string_view(out, static_cast<std::size_t>(to - out)) == kMarkup;
}

std::string exportedText(std::string_view cell)
{
    std::string text;
    text.reserve(cell.size());
    appendByRule(text, cell);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Every byte of a multi-byte sequence is 0x80 or more, so this test meets whole characters
        // only. 0x01 becomes U+2401.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            appendUtf8(out, c == 0x7F ? 0x2421 : 0x2400 + c);
        } else if (c == 0xEF && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            appendUtf8(out, 0xFFFD);
            // U+FFFE is EF BF BE and U+FFFF is EF BF BF, which the mask above matches together;
            // the loop's own step passes the third byte.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace havenlist::bookmarks
