#pragma once

#include <cstddef>
#include <string>

namespace havenlist::cli {

// 1234567 as "1,234,567", as hvl's summaries write counts.
std::string withThousands(std::size_t number);
// "1 link", "1,000 links": the number with the word for one or for many.
std::string counted(std::size_t n, const char* one, const char* many);

} // namespace havenlist::cli
