#include "bookmarks/JsonLeniency.h"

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
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + at, 8);
        const std::uint64_t quotes = word ^ (kOnes * '"'), backslashes = word ^ (kOnes * '\\');
        if (((quotes - kOnes) & ~quotes & kHighs) | ((backslashes - kOnes) & ~backslashes & kHighs))
            break;
    }
    while (at < size && text[at] != '"' && text[at] != '\\')
        ++at;
    return at;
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
    std::size_t at = 0;
    while (at < size) {
        const char c = text[at];
        switch (state_) {
        case State::InString:
            at = nextQuoteOrBackslash(text, at, size);
            if (at == size)
                break;
            if (text[at] == '"') {
                state_ = State::Outside;
                ++at;
            } else {
                const std::size_t next = escape(text, at, size, last);
                if (next > size)
                    return at;
                at = next;
            }
            break;
        case State::Outside:
            if (c == '"') {
                state_ = State::InString;
            } else if (isDigit(c) || c == '-') {
                state_ = State::Integer;
                digits_ = c == '-' ? 0 : 1;
            }
            ++at;
            break;
        case State::Integer:
            if (isDigit(c) && ++digits_ > kIntegerDigits) {
                state_ = State::Cut;
            } else if (c == '.') {
                state_ = State::Fraction;
                ++at;
            } else if (c == 'e' || c == 'E') {
                state_ = State::ExponentSign;
                ++at;
            } else if (isDigit(c)) {
                ++at;
            } else {
                state_ = State::Outside;
            }
            break;
        case State::Fraction:
            if (c == 'e' || c == 'E')
                state_ = State::ExponentSign;
            else if (!isDigit(c))
                state_ = State::Outside;
            if (state_ != State::Outside)
                ++at;
            break;
        case State::ExponentSign:
            digits_ = 0;
            state_ = State::Exponent;
            if (c == '+' || c == '-')
                ++at;
            break;
        case State::Exponent:
            if (!isDigit(c))
                state_ = State::Outside;
            else if (++digits_ > kExponentDigits)
                state_ = State::Cut;
            else
                ++at;
            break;
        case State::Cut:
            if (isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')
                text[at++] = ' ';
            else
                state_ = State::Outside;
            break;
        }
    }
    return size;
}

} // namespace havenlist::bookmarks
