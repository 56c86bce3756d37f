#pragma once

#include <cstddef>
#include <string_view>

namespace havenlist::bookmarks {

// The bounds a binary property list ("bplist00") is held to before libplist reads it. libplist
// (2.2) reads one by recursion and copies an object for every reference to it, so a few hundred
// bytes can nest a million deep (and overflow the stack) or refer to one array twice from each
// of thirty levels (a billion copies). Safari's bookmark files nest a few levels per folder and
// share only texts and numbers.
struct PlistBounds {
    std::size_t maxDepth = 200; // arrays and dictionaries inside each other
    // Objects the references unfold to, as libplist would make them; 0: twice the file's bytes,
    // which a file whose arrays and dictionaries are never shared stays well within.
    std::size_t maxObjects = 0;
};

// Walks the file's objects from its top object, without recursion and without unfolding them,
// and throws DamagedBookmarkFile when the file is not laid out as its trailer says, when an
// object refers to itself through its contents, or when a bound is passed.
void checkBinaryPlist(std::string_view bytes, const PlistBounds& bounds = {});

} // namespace havenlist::bookmarks
