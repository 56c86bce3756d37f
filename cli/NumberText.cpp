#include "cli/NumberText.h"

namespace havenlist::cli {

std::string withThousands(std::size_t number)
{
    std::string digits = std::to_string(number);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

} // namespace havenlist::cli
