#pragma once

#include "collection/Errors.h"

#include <string>

namespace havenlist::bookmarks {

// A source in none of the formats the readers know, or one that names itself such a file but
// does not have the shape of one (a JSON file without bookmark roots, a database without
// Firefox's tables).
class NotBookmarkFile : public Error {
public:
    NotBookmarkFile() : Error(ErrorCode::NotBookmarkFile, "not a bookmark file") {}
};

// A bookmark file that its reader could not read to its end: malformed, cut short, or past a
// limit. what() says where and why, for the message that names the file.
class DamagedBookmarkFile : public Error {
public:
    explicit DamagedBookmarkFile(const std::string& why)
        : Error(ErrorCode::DamagedBookmarkFile, why)
    {
    }
};

} // namespace havenlist::bookmarks
