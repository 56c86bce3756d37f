#pragma once

#include <string>
#include <vector>

namespace havenlist {
class Grid;
}

namespace havenlist::cli {

struct DuplicateAddress {
    std::string address;
    std::vector<int> entries; // entry numbers, 1 for the first, ascending
};

// Every non-empty web address that more than one of entries 1..webCount holds, compared byte
// for byte, in the order of first appearance.
std::vector<DuplicateAddress> findDuplicates(const Grid& grid, int webCount);

} // namespace havenlist::cli
