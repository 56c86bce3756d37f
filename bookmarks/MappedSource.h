#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/BookmarkErrors.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// A regular file's bytes mapped into memory, for the readers that take a source whole: no
// copy of a large file, no room zero-filled for it first.
//
// A mapped file that another program cuts short while it is read would end the program with
// SIGBUS. A handler installed with the first mapping turns that page and the rest of the
// mapping into zero bytes and notes it; the reader goes on over zeros. A cut within the last
// page raises no signal (the page's tail just reads as zeros), so the file's size and change
// time are looked at again too: change() says whether what was read is the file as it was.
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
    // Why what was read is not the file as it was mapped ("the file was cut short while it
    // was read", "the file changed while it was read"); empty when it is, as far as the file's
    // size and change time tell.
    std::string change() const;

private:
    int fd_;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
    struct timespec changedAt_ {};
};

// What `read` makes of the mapped bytes. When the file was cut short or changed meanwhile,
// what it made of them is no reading of the file: the file is damaged for this import, whether
// the reader noticed or not.
template <class Reader> BookmarkList readMapped(const MappedSource& mapped, Reader read)
{
    BookmarkList list;
    try {
        list = read(mapped.bytes());
    } catch (const Error&) {
        if (const std::string why = mapped.change(); !why.empty())
            throw DamagedBookmarkFile(why);
        throw;
    }
    if (const std::string why = mapped.change(); !why.empty())
        throw DamagedBookmarkFile(why);
    return list;
}

} // namespace havenlist::bookmarks
