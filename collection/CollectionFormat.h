#pragma once

#include <string_view>

namespace havenlist {

// Line 1 of every collection file; the reader compares it byte for byte.
inline constexpr std::string_view kSignatureLine = "Havenlist v.1.0";
// Every line written ends with CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";
// The largest count line a collection file may hold; a bigger one refuses the whole Open rather
// than making room for millions of empty entries.
inline constexpr int kMaxEntryCount = 10'000'000;

} // namespace havenlist
