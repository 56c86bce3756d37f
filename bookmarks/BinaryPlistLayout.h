#pragma once

#include "collection/ByteWords.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// A binary property list ("bplist00") as its trailer lays it out: an object table of offsets,
// each object a marker byte (its type in the high four bits) and its contents. Every read is
// held to the file's bounds and throws DamagedBookmarkFile past them.
class BinaryPlistLayout {
public:
    explicit BinaryPlistLayout(std::string_view bytes);

    std::size_t size() const { return bytes_.size(); }
    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }
    // Where the offset table starts: every object lies before it.
    std::size_t tableAt() const { return static_cast<std::size_t>(tableAt_); }

    // Where an array's, a set's or a dictionary's references lie (a dictionary's keys first,
    // then its values); none for any other object.
    struct Refs {
        bool container = false;
        std::size_t at = 0;
        std::uint64_t count = 0;
        unsigned type = 0; // the marker's high four bits: 0xA, 0xC or 0xD
    };
    Refs refsOf(std::uint64_t object) const;
    // The object the i-th reference names.
    std::uint64_t ref(const Refs& refs, std::uint64_t i) const
    {
        const std::uint64_t object = bigEndian(refs.at + i * refSize_, refSize_);
        if (object >= count_)
            damaged("a reference to an object that does not exist");
        return object;
    }
    // Where the object lies in the file.
    std::size_t offsetOf(std::uint64_t object) const
    {
        const std::uint64_t offset = bigEndian(tableAt_ + object * offsetSize_, offsetSize_);
        if (offset < kHeader || offset >= tableAt_)
            damaged("an object lies outside the object area");
        return offset;
    }
    bool isDictionary(std::uint64_t object) const { return typeOf(object) == 0xD; }
    bool isArray(std::uint64_t object) const { return typeOf(object) == 0xA; }
    // A string object's text in UTF-8 (an ASCII string's bytes as they are, a UTF-16 one
    // converted into `room`, a lone surrogate as U+FFFD); empty for any other object.
    std::string_view text(std::uint64_t object, std::string& room) const;
    // A string object's length in its units (bytes of ASCII, or UTF-16 units), held to the file
    // as text() holds it; 0 for any other object.
    std::uint64_t textLength(std::uint64_t object) const;
    // An object's references as refsOf gives them, and the bytes a string object's text takes
    // in the file: 0 for any other object and for one that does not lie in the file (text()
    // refuses it). One look at the object, for a walk that needs both.
    struct Contents {
        Refs refs;
        std::uint64_t textBytes = 0;
    };
    Contents contentsOf(std::uint64_t object) const;

    [[noreturn]] static void damaged(const std::string& why);

private:
    struct Head {
        unsigned type = 0;
        std::size_t at = 0;      // where its contents start
        std::uint64_t count = 0; // the length its marker gives
    };
    Head head(std::uint64_t object) const { return headAt(offsetOf(object)); }
    // A string's head, once its text is known to lie in the file; type 0 for any other object.
    Head stringHead(std::uint64_t object) const;
    Head headAt(std::size_t offset) const
    {
        const unsigned char marker = static_cast<unsigned char>(bytes_[offset]);
        Head h{static_cast<unsigned>(marker >> 4), offset + 1, marker & 0xFu};
        if (h.count == 0xF) {
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (h.at >= tableAt_ || (static_cast<unsigned char>(bytes_[h.at]) >> 4) != 1)
                damaged("a length is not an integer");
            const std::size_t size = std::size_t{1} << (bytes_[h.at] & 0xF);
            if (size > 8 || h.at + 1 + size > tableAt_)
                damaged("a length does not fit in the file");
            h.count = bigEndian(h.at + 1, size);
            h.at += 1 + size;
        }
        return h;
    }
    // Whether `count` items of `size` bytes (at most 8) from the contents of `h` end before the
    // offset table. Without a division: this is asked of every object read.
    bool fitsBeforeTable(const Head& h, std::uint64_t count, std::uint64_t size) const
    {
        const std::uint64_t room = tableAt_ - h.at;
        return h.count <= room && count <= room && count * size <= room;
    }
    // The references of the container of `type` at `offset`.
    Refs refsAt(std::size_t offset, unsigned type) const;
    unsigned typeOf(std::uint64_t object) const;
    // An integer of `size` bytes (1 to 8), most significant first. Every reference and offset
    // is one, so those that have eight bytes of the file from `at` are read as one word.
    std::uint64_t bigEndian(std::size_t at, std::size_t size) const
    {
        if (at + 8 <= bytes_.size()) {
            std::uint64_t word = words::wordAt(bytes_.data() + at);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            return word >> (64 - 8 * size);
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }

    static constexpr std::size_t kHeader = 8; // "bplist00"

    std::string_view bytes_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, tableAt_ = 0;
};

} // namespace havenlist::bookmarks
