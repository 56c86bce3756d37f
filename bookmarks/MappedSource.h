#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/BookmarkErrors.h"

#include <cstddef>
#include <string_view>

namespace havenlist::bookmarks {

// A regular file's bytes mapped into memory, for the readers that take a source whole: no
// copy of a large file, no room zero-filled for it first.
//
// A mapped file that another program cuts short while it is read would end the program with
// SIGBUS. A handler installed with the first mapping turns that page and the rest of the
// mapping into zero bytes and notes it; the reader goes on over zeros and shrank() tells the
// caller that what it read is not the file.
class MappedSource {
public:
    // Maps `size` bytes of the open file `fd`; empty (isMapped() false) when it cannot be
    // mapped, and the caller reads the file instead.
    MappedSource(int fd, std::size_t size);
    ~MappedSource();
    MappedSource(const MappedSource&) = delete;
    MappedSource& operator=(const MappedSource&) = delete;

    bool isMapped() const { return data_ != nullptr; }
    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    // Whether the file was cut short while mapped: part of bytes() read as zeros.
    bool shrank() const;

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
};

// What `read` makes of the mapped bytes. When the file was cut short meanwhile, what it made
// of the zeros is no reading of the file: the file is damaged for this import, whether the
// reader noticed or not.
template <class Reader> BookmarkList readMapped(const MappedSource& mapped, Reader read)
{
    auto cutShort = [] { return DamagedBookmarkFile("the file was cut short while it was read"); };
    try {
        BookmarkList list = read(mapped.bytes());
        if (mapped.shrank())
            throw cutShort();
        return list;
    } catch (const Error&) {
        if (mapped.shrank())
            throw cutShort();
        throw;
    }
}

} // namespace havenlist::bookmarks
