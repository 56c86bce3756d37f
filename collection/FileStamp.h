#pragma once

#include <cstdint>

struct stat;

namespace havenlist {

// Which version of a file is on disk: a save puts a new file in the old one's place, and a
// program writing in place changes its size or time, so either way the stamp differs.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    static FileStamp of(const struct stat& st);
    bool operator==(const FileStamp&) const = default;
};

} // namespace havenlist
