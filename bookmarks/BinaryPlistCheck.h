#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace havenlist::bookmarks {

// The bounds a binary property list ("bplist00") is held to before its objects are walked. A few
// hundred bytes can nest a million deep or refer to one array twice from each of thirty levels
// (a billion objects to a reader that copies an object for every reference to it). Safari's
// bookmark files nest a few levels per folder and share only texts and numbers.
struct PlistBounds {
    std::size_t maxDepth = 200; // arrays and dictionaries inside each other
    // Objects the references unfold to, as a reader copying them would make them; 0: twice the
    // file's bytes, which a file whose arrays and dictionaries are never shared stays well within.
    std::size_t maxObjects = 0;
    // Bytes of text they unfold to; 0: 32 times the file's bytes and 16 MB more. A text referred
    // to a thousand times could otherwise make gigabytes of a small file, while a file that
    // refers to its texts once or a few times, as Safari's do, stays well within.
    std::uint64_t maxTextBytes = 0;
};

// The most objects, and bytes of text, a file's references may unfold to under `bounds`.
std::uint64_t unfoldedBound(std::string_view bytes, const PlistBounds& bounds);
std::uint64_t unfoldedTextBound(std::string_view bytes, const PlistBounds& bounds);

// Walks the file's objects from its top object, without recursion and without unfolding them,
// and throws DamagedBookmarkFile when the file is not laid out as its trailer says, when an
// object refers to itself through its contents, or when a bound is passed.
void checkBinaryPlist(std::string_view bytes, const PlistBounds& bounds = {});

} // namespace havenlist::bookmarks
