#pragma once

#include <string>
#include <vector>

namespace havenlist::test {

// Files a user may keep beside list.hvl whose names look like a save's temporary files but are
// not exactly of their form: a save's cleanup must leave every one of them alone.
inline const std::vector<std::string> kLookAlikesOfListHvl = {
    ".list.hvl.20250101",                        // a dated backup, 8 digits
    ".list.hvl.backup01",                        // the old temporary form
    ".list.hvl.havenlist-save.abcdefghijk",      // one random letter short
    ".list.hvl.havenlist-save.abcdefghijklm",    // one too many
    ".list.hvl.havenlist-save.ABCDEFGHIJKL",     // capitals
    ".list.hvl.havenlist-save.abcdef-hijkl",     // a dash among them
    ".list.hvl.havenlist-save.abcdefghijkl.bak", // something after them
    "list.hvl.havenlist-save.abcdefghijkl",      // no leading dot
    ".List.hvl.havenlist-save.abcdefghijkl",     // another file's name
    ".list.hvl.havenlist-saved.abcdefghijkl",    // another marker
};

// An abandoned temporary of list.hvl in the exact form, which the next save removes.
inline const std::string kAbandonedTemporaryOfListHvl = ".list.hvl.havenlist-save.0123456789ab";

} // namespace havenlist::test
