#pragma once

#include <string>
#include <utility>
#include <vector>

namespace havenlist::test {

// Web address and remark of each entry, in order.
using Entries = std::vector<std::pair<std::string, std::string>>;

// The bytes of a collection file holding the entries.
std::string collectionBytes(const Entries& entries);
// The entries of a collection file as the program reads them.
Entries entriesIn(const std::string& path);

} // namespace havenlist::test
