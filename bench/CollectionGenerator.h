#pragma once

#include "collection/CellTable.h"

#include <cstdint>
#include <string>

namespace havenlist {

// Makes collections that look like a real person's list, the same for the same seed on every
// platform: web addresses with long shared beginnings ("https://www." and the like), addresses
// that are the start of others, about 5% repeated addresses, remarks of 0 to 80 bytes with some
// UTF-8 letters, and a few empty cells.
class CollectionGenerator {
public:
    explicit CollectionGenerator(std::uint64_t seed = 1);

    CellTable entries(int count);
    std::string webAddress();
    std::string remark();

private:
    std::uint64_t next();
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    std::uint64_t state_;
};

// The bytes of a collection file holding the table's rows: the signature line, the count line,
// then each cell on a line of its own, every line ending in CR LF.
std::string collectionFileBytes(const CellTable& entries);

} // namespace havenlist
