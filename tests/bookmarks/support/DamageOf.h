#pragma once

#include "bookmarks/BookmarkErrors.h"

#include <string>

namespace havenlist::test {

// What a reader's refusal of a damaged or oversized source says; "read" when it read it.
template <typename Read> std::string damageOf(Read read)
{
    try {
        read();
        return "read";
    } catch (const bookmarks::DamagedBookmarkFile& e) {
        return e.what();
    }
}

} // namespace havenlist::test
