#pragma once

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
    bool isDictionary(std::uint64_t object) const { return typeOf(object) == 0xD; }
    bool isArray(std::uint64_t object) const { return typeOf(object) == 0xA; }
    // A string object's text in UTF-8 (an ASCII string's bytes as they are, a UTF-16 one
    // converted into `room`, a lone surrogate as U+FFFD); empty for any other object.
    std::string_view text(std::uint64_t object, std::string& room) const;
    // A string object's length in its units (bytes of ASCII, or UTF-16 units), held to the file
    // as text() holds it; 0 for any other object.
    std::uint64_t textLength(std::uint64_t object) const;
    // The bytes a string object's text takes in the file; 0 for any other object and for one
    // that does not lie in the file (text() refuses it).
    std::uint64_t textSize(std::uint64_t object) const;
    // Whether the object is a string that reads `ascii`.
    bool textIs(std::uint64_t object, std::string_view ascii) const;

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
    Head headAt(std::size_t offset) const;
    unsigned typeOf(std::uint64_t object) const;
    std::size_t offsetOf(std::uint64_t object) const;
    std::uint64_t bigEndian(std::size_t at, std::size_t size) const
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, tableAt_ = 0;
};

} // namespace havenlist::bookmarks
