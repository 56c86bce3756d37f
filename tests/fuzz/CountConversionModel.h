#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace havenlist::test {

// The count line's conversion rules written out plainly, one rule a step, with the value kept
// exactly as a digit count and the low 32 bits beside it; the fuzzer holds the real conversion
// against it.
struct CountModelResult {
    bool fitsInt32 = true;
    std::uint32_t low32 = 0; // the result's bits, sign applied when it applies
};

inline CountModelResult countModel(std::string_view line)
{
    // 1. Skip leading blanks (byte 32 only).
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(at);

    // 2. '$' means unsigned hexadecimal; otherwise an optional sign before decimal digits.
    std::string_view digitSet = "0123456789";
    char sign = 0;
    if (rest.front() == '$') {
        digitSet = "0123456789ABCDEFabcdef";
        rest.remove_prefix(1);
    } else if (rest.front() == '-' || rest.front() == '+') {
        sign = rest.front();
        rest.remove_prefix(1);
    }
    const std::uint64_t base = digitSet.size() == 10 ? 10 : 16;

    // 3. Digits from left to right, up to the first byte that is not one.
    const std::size_t taken = std::min(rest.find_first_not_of(digitSet), rest.size());
    const std::string_view digits = rest.substr(0, taken);
    const bool ranToEnd = taken == rest.size();

    CountModelResult result;
    std::uint64_t exact = 0; // meaningful while `big` is false
    bool big = false;
    for (char c : digits) {
        const auto d = static_cast<std::uint64_t>(
            std::string_view("0123456789abcdef")
                .find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c)));
        result.low32 = static_cast<std::uint32_t>(result.low32 * base + d);
        if (!big) {
            exact = exact * base + d;
            big = exact > (std::uint64_t{1} << 40);
        }
    }

    // 4. The sign applies only when the digits ran to the end of the line.
    const bool negative = sign == '-' && ranToEnd;
    const std::uint64_t largest = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    result.fitsInt32 = !big && exact <= largest;
    if (negative)
        result.low32 = 0u - result.low32;
    return result;
}

} // namespace havenlist::test
