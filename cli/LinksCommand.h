#pragma once

#include <ostream>
#include <string>

namespace havenlist {
struct LockWait;
} // namespace havenlist

namespace havenlist::cli {

struct LinksOptions {
    int jobs = 16;
    int perHost = 2;
    double timeoutSeconds = 10;
    bool all = false;       // a line for every entry, the fine and the skipped too
    std::string fixMovedTo; // when set, save with each moved address replaced
    bool progress = false;  // draw the progress line on `err`
};

// Checks the web address of every entry: a line on `out` for each entry that is not fine (every
// entry with `all`), the summary on `err`. Returns 1 when an address is dead, otherwise 0.
int linksCommand(const std::string& file, const LockWait& wait, const LinksOptions& options,
                 std::ostream& out, std::ostream& err);

} // namespace havenlist::cli
