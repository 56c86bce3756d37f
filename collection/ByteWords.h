#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Text looked at eight bytes at a time: the scans over addresses and titles, which are mostly
// bytes that need no second look.
namespace havenlist::words {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

inline std::uint64_t wordAt(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether a byte of `w` is below `n` (n at most 0x80).
inline bool hasByteBelow(std::uint64_t w, std::uint64_t n)
{
    return ((w - kOnes * n) & ~w & kHighs) != 0;
}

// The high bit of each byte of `w` that is `c`, and of no other.
inline std::uint64_t bytesEqual(std::uint64_t w, char c)
{
    const std::uint64_t t = w ^ (kOnes * static_cast<unsigned char>(c));
    return ~(((t & ~kHighs) + ~kHighs) | t) & kHighs;
}

// The high bit of each byte of `w` below `n` (n at most 0x80), and of no other.
inline std::uint64_t bytesBelow(std::uint64_t w, unsigned n)
{
    return ~(((w & ~kHighs) + kOnes * (0x80 - n)) | w) & kHighs;
}

// Which byte of the word, in the text's order, is the first one marked by bytesEqual.
inline std::size_t firstMarked(std::uint64_t marks)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
}

// Where the first byte that `stops` lies in `text` from `at` on; text.size() when there is
// none. `marks` says the same of a word, marking exactly those bytes (as bytesEqual does).
template <class Marks, class Stops>
std::size_t findFirst(std::string_view text, std::size_t at, Marks marks, Stops stops)
{
    for (; at + 8 <= text.size(); at += 8)
        if (const std::uint64_t m = marks(wordAt(text.data() + at)))
            return at + firstMarked(m);
    while (at < text.size() && !stops(text[at]))
        ++at;
    return at;
}

// Where the first `a` or `b` lies in `text` from `at` on; text.size() when there is none.
inline std::size_t findEither(std::string_view text, std::size_t at, char a, char b)
{
    return findFirst(
        text, at, [a, b](std::uint64_t w) { return bytesEqual(w, a) | bytesEqual(w, b); },
        [a, b](char c) { return c == a || c == b; });
}

} // namespace havenlist::words
