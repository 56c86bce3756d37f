#pragma once

#include "bookmarks/JsonLeniency.h"
#include "collection/ByteWords.h"
#include "collection/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// More of a source that is read as it goes: fills up to `room` bytes at `into` and says how
// many it gave, 0 at the end.
using ReadMore = std::function<std::size_t(char* into, std::size_t room)>;

// A source as its reader gets it: the head that told its format, then the rest on demand, so
// that a file of hundreds of megabytes need never be held whole. `size` is the whole file's
// size when known (0 otherwise), a hint for reserving room.
struct SourceInput {
    std::string_view head;
    const ReadMore* more = nullptr; // null: the head is all there is
    std::size_t size = 0;
    int fd = -1; // the open regular file, when there is one: a whole source is mapped from it

    // The whole source in memory, for the readers that need all of it at once. A source larger
    // than `most` bytes is refused (DamagedBookmarkFile) as soon as that shows, before it is read.
    std::string readAll(std::size_t most = SIZE_MAX) const;
};

// RapidJSON's input stream over a SourceInput, block by block, each block passed through
// JsonLeniency first.
class JsonBlockStream {
public:
    using Ch = char;

    explicit JsonBlockStream(const SourceInput& input);
    Ch Peek() const { return at_ < end_ ? block_[at_] : '\0'; }
    Ch Take()
    {
        if (at_ >= end_)
            return '\0';
        const Ch c = block_[at_++];
        if (at_ == end_)
            refill();
        return c;
    }
    std::size_t Tell() const { return before_ + at_; }

    // RapidJSON's own white space skip goes through Peek and Take byte by byte; found by
    // argument-dependent lookup, this one runs through the block.
    friend void SkipWhitespace(JsonBlockStream& s)
    {
        while (s.at_ < s.end_) {
            const Ch c = s.block_[s.at_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            if (++s.at_ == s.end_)
                s.refill();
        }
    }

    // RapidJSON copies a string's bytes one by one; it asks this first for the run up to the
    // next quote, backslash or control byte, copied a block at a time (see JsonEvents.h).
    template <class Out> void copyPlainText(Out& out)
    {
        while (at_ < end_) {
            const std::size_t stop = words::findFirst(
                {block_.data(), end_}, at_,
                [](std::uint64_t w) {
                    return words::bytesEqual(w, '"') | words::bytesEqual(w, '\\') |
                           words::bytesBelow(w, 0x20);
                },
                [](char c) {
                    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
                });
            if (stop > at_)
                std::memcpy(out.Push(static_cast<unsigned>(stop - at_)), block_.data() + at_,
                            stop - at_);
            at_ = stop;
            if (at_ < end_)
                return;
            refill();
        }
    }

    // Marks where the last value ended. When more than `most` bytes follow the mark without
    // another, the stream ends there (a block at a time) and passedBound() says so: one JSON
    // value, which RapidJSON holds whole, never takes more than about that much memory.
    void mark() { mark_ = before_ + at_; }
    void boundValues(std::size_t most) { most_ = most; }
    bool passedBound() const { return passedBound_; }
    std::size_t markedAt() const { return mark_; }

    // Only for writing streams; never called on this one.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    void refill();
    void settle(bool last);

    const ReadMore* more_;
    JsonLeniency leniency_;
    std::string block_;
    // block_[0, end_) is settled, block_[end_, filled_) waits for what follows.
    std::size_t at_ = 0, end_ = 0, filled_ = 0, before_ = 0;
    std::size_t mark_ = 0, most_ = SIZE_MAX;
    bool passedBound_ = false;
};

// Reads from `file` until `most` bytes or its end, whichever comes first.
std::string readUpTo(FileHandle& file, std::size_t most);

// A text as a collection cell takes it: the bytes themselves when they are UTF-8, otherwise
// read by the rule of TextEncoding.h into `room`.
std::string_view utf8Cell(std::string_view text, std::string& room);

} // namespace havenlist::bookmarks
