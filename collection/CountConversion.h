#pragma once

#include <cstdint>
#include <string_view>

namespace havenlist {

struct CountValue {
    std::int32_t value = 0;
    // False when the digits taken do not fit a signed 32-bit integer; value then holds the low
    // 32 bits of what was built.
    bool fits = true;
};

// Turns the collection file's count line into a number. Leading blanks (byte 32 only) are
// skipped; '$' starts unsigned hexadecimal digits, otherwise an optional '-' or '+' precedes
// decimal digits. Digits are taken up to the first byte that is not one; the sign applies only
// when the digits run to the end of the line. No digits give 0. It never fails.
CountValue convertCountChecked(std::string_view line);

inline std::int32_t convertCount(std::string_view line)
{
    return convertCountChecked(line).value;
}

} // namespace havenlist
