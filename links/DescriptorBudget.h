#pragma once

namespace havenlist::links {

// How many requests at once the limit on open files leaves room for.
struct DescriptorBudget {
    int jobs = 1;            // at most the number asked for, at least 1
    long openFilesLimit = 0; // the soft limit the figure was taken under
};

// Raises this process's soft limit on open files as far as `jobs` requests at once need, never
// beyond the hard limit, and gives how many requests at once then fit beside the files already
// open. Each request is counted with what it can hold at once (its socket, a second one while
// both address families are tried, the resolver's socket pair and the files the system's
// resolver reads), and a reserve is kept for the rest of the program.
DescriptorBudget descriptorBudget(int jobs);

} // namespace havenlist::links
