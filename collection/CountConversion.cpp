/*
 * Parses the count line in one pass over blanks, a prefix and digits, building two numbers side by
 * side: a capped 64-bit magnitude that decides whether the value fits, and a wrapping 32-bit one
 * that becomes the value.
 */
#include "collection/CountConversion.h"

#include <cstddef>
#include <limits>

namespace havenlist {
namespace {

int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16) {
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
    }
    return -1;
}

} // namespace

CountValue convertCountChecked(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;

    int base = 10;
    bool negative = false;
    if (i < line.size() && line[i] == '$') {
        base = 16;
        ++i;
    } else if (i < line.size() && (line[i] == '-' || line[i] == '+')) {
        negative = line[i] == '-';
        ++i;
    }

    // Built in 64 bits and capped just past the 32-bit range, so any length of digits is safe.
    constexpr std::uint64_t cap = std::uint64_t{1} << 33;
    std::uint64_t magnitude = 0;
    std::uint32_t low = 0;
    bool overflow = false;
    for (; i < line.size(); ++i) {
        const int d = digitValue(line[i], base);
        if (d < 0)
            break;
        // Unsigned, so it wraps: 4294967297 leaves 1 here, while the magnitude exceeds the limit
        // and clears fits.
        low = low * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        if (!overflow) {
            magnitude =
                magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            overflow = magnitude >= cap;
        }
    }

    // "-5" gives -5, but "-5x" gives 5, as the digits stop before the end of the line.
    const bool signApplies = negative && i == line.size();
    // The negative range reaches one further: -2147483648 fits, 2147483648 does not.
    const std::uint64_t limit =
        signApplies ? std::uint64_t{1} << 31
                    : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

    CountValue result;
    result.fits = !overflow && magnitude <= limit;
    if (signApplies)
        low = 0u - low;
    result.value = static_cast<std::int32_t>(low);
    return result;
}

} // namespace havenlist
