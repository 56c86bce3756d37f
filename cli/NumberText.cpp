/*
 * Writes counts as text for hvl's messages.
 */
#include "cli/NumberText.h"

namespace havenlist::cli {

std::string withThousands(std::size_t number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Digits left decide the comma: 1234567 gets one at i = 1 (6 left) and i = 4 (3 left).
        // Without i > 0, 123456 would begin with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string counted(std::size_t n, const char* one, const char* many)
{
    std::string text = withThousands(n);
    text += ' ';
    text += n == 1 ? one : many;
    return text;
}

} // namespace havenlist::cli
