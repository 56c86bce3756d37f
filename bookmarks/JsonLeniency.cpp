#include "bookmarks/JsonLeniency.h"

#include "collection/ByteWords.h"

#include <cstdint>
#include <cstring>

namespace havenlist::bookmarks {
namespace {

// RapidJSON reads an integer part of any length into a double, but refuses one that passes
// DBL_MAX on the way (309 digits), and an exponent that takes the number past 1e308. Twenty
// integer digits and two exponent digits always fit.
constexpr int kIntegerDigits = 20;
constexpr int kExponentDigits = 2;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The code of the \uXXXX escape at text[at], or -1 when it is none.
long unicodeEscape(const char* text, std::size_t at)
{
    if (text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    long code = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int d = hexValue(text[i]);
        if (d < 0)
            return -1;
        code = code * 16 + d;
    }
    return code;
}

// Where the next quote or backslash lies from `at` on, eight bytes at a time.
std::size_t nextQuoteOrBackslash(const char* text, std::size_t at, std::size_t size)
{
    return words::findEither({text, size}, at, '"', '\\');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Settles the escape at text[at] == '\\'; returns where the text goes on, or `size` + 1 when
// the escape needs bytes that have not come yet.
std::size_t JsonLeniency::escape(char* text, std::size_t at, std::size_t size, bool last)
{
    const std::size_t left = size - at;
    if (left < 2 || (text[at + 1] == 'u' && left < 6))
        return last ? size : size + 1;
    const long code = text[at + 1] == 'u' ? unicodeEscape(text, at) : -1;
    if (code < 0xD800 || code > 0xDFFF)
        return at + 2; // the rest of a \u escape is plain text to what follows
    if (code <= 0xDBFF) {
        if (left < 12 && !last)
            return size + 1;
        if (left >= 12) {
            const long low = unicodeEscape(text, at + 6);
            if (low >= 0xDC00 && low <= 0xDFFF)
                return at + 12;
        }
    }
    std::memcpy(text + at + 2, "FFFD", 4);
    return at + 6;
}

std::size_t JsonLeniency::pass(char* text, std::size_t size, bool last)
{
    // The state in locals: the text's bytes could alias the members, which would have them
    // stored and loaded again at every byte.
    State state = state_;
    int digits = digits_;
    std::size_t at = 0;
    while (at < size) {
        switch (state) {
        case State::InString:
            at = nextQuoteOrBackslash(text, at, size);
            if (at == size)
                break;
            if (text[at] == '"') {
                state = State::Outside;
                ++at;
            } else if (const std::size_t next = escape(text, at, size, last); next > size) {
                state_ = state;
                digits_ = digits;
                return at;
            } else {
                at = next;
            }
            break;
        case State::Outside:
            // Structure and blanks between values: a word at a time while it holds neither a
            // quote nor a byte from '-' to '9' (the start of a number among them).
            for (; at + 8 <= size; at += 8) {
                const std::uint64_t w = words::wordAt(text + at);
                if (words::bytesEqual(w, '"') |
                    (words::bytesBelow(w, '9' + 1) & ~words::bytesBelow(w, '-')))
                    break;
            }
            for (; at < size; ++at) {
                const char c = text[at];
                if (c == '"') {
                    state = State::InString;
                    ++at;
                    break;
                }
                if (isDigit(c) || c == '-') {
                    state = State::Integer;
                    digits = c != '-';
                    ++at;
                    break;
                }
            }
            break;
        case State::Integer:
            for (; at < size && isDigit(text[at]) && digits < kIntegerDigits; ++at)
                ++digits;
            if (at == size)
                break;
            if (isDigit(text[at])) {
                state = State::Cut;
            } else if (text[at] == '.') {
                state = State::Fraction;
                ++at;
            } else if (text[at] == 'e' || text[at] == 'E') {
                state = State::ExponentSign;
                ++at;
            } else {
                state = State::Outside;
            }
            break;
        case State::Fraction:
            while (at < size && isDigit(text[at]))
                ++at;
            if (at == size)
                break;
            if (text[at] == 'e' || text[at] == 'E') {
                state = State::ExponentSign;
                ++at;
            } else {
                state = State::Outside;
            }
            break;
        case State::ExponentSign:
            digits = 0;
            state = State::Exponent;
            if (text[at] == '+' || text[at] == '-')
                ++at;
            break;
        case State::Exponent:
            for (; at < size && isDigit(text[at]) && digits < kExponentDigits; ++at)
                ++digits;
            if (at < size)
                state = isDigit(text[at]) ? State::Cut : State::Outside;
            break;
        case State::Cut:
            for (; at < size && (isDigit(text[at]) || text[at] == '.' || text[at] == 'e' ||
                                 text[at] == 'E' || text[at] == '+' || text[at] == '-');
                 ++at)
                text[at] = ' ';
            if (at < size)
                state = State::Outside;
            break;
        }
    }
    state_ = state;
    digits_ = digits;
    return size;
}

} // namespace havenlist::bookmarks
