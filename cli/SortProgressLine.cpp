/*
 * Sorts a collection, drawing a percentage only when there are enough entries and standard error
 * is a terminal; otherwise the sort runs without a callback.
 */
#include "cli/SortProgressLine.h"

#include "collection/Collection.h"
#include "collection/Sort.h"

#include <cstdio>
#include <unistd.h>

namespace havenlist::cli {

void sortShowingProgress(Collection& collection, int column)
{
    if (collection.grid().rowCount() - 1 < kSortProgressEntries || !::isatty(STDERR_FILENO)) {
        collection.sort(column);
        return;
    }
    // No percentage equals -1, so the first call draws even 0%.
    int shown = -1;
    collection.sort(column, [&shown](std::int64_t done, std::int64_t total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rSorting... %d%%", percent);
            std::fflush(stderr);
        }
        // Returning false would stop the sort.
        return true;
    });
    std::fprintf(stderr, "\rSorting... 100%%\n");
}

} // namespace havenlist::cli
