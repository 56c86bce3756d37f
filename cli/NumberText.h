#pragma once

#include <cstddef>
#include <string>

namespace havenlist::cli {

// 1234567 as "1,234,567", as hvl's summaries write counts.
std::string withThousands(std::size_t number);

} // namespace havenlist::cli
