/*
 * Reads the web addresses out of a collection, checks them, prints a line for each reported result
 * and, when asked, saves the collection with the moved addresses replaced. Two parallel lists,
 * rows and addresses, tie each result back to its entry by position. The map of moved addresses is
 * filled while the results are printed and used by the save at the end. That save reads the file
 * anew, so the printed row numbers belong to the first reading.
 */
#include "cli/LinksCommand.h"

#include "cli/CollectionUpdate.h"
#include "cli/LineEscape.h"
#include "cli/NumberText.h"
#include "cli/ProgressLine.h"
#include "collection/Collection.h"
#include "collection/SafeSaveFile.h"
#include "links/LinkChecker.h"

#include <unordered_map>
#include <vector>

namespace havenlist::cli {
namespace {

using links::LinkResult;
using links::Verdict;

// --fix-moved's one read-change-save. The check can take minutes, so nothing is held meanwhile:
// the file is read again here and only the addresses that still read as they did when checked
// are replaced, so an edit made during the check is kept.
int saveWithMovedReplaced(const std::string& file, const std::string& output, const LockWait& wait,
                          const std::unordered_map<std::string, std::string>& moved)
{
    int replaced = 0;
    updateCollectionTo(file, output, wait,
                       [&](Collection& c) { replaced = c.replaceAddresses(moved); });
    return replaced;
}

} // namespace

int linksCommand(const std::string& file, const LockWait& wait, const LinksOptions& options,
                 std::ostream& out, std::ostream& err)
{
    // Both lists grow together and leave out empty cells: with addresses in rows 1 and 3 only,
    // rows is {1, 3} and results[1] belongs to row 3.
    std::vector<int> rows;
    std::vector<std::string> addresses;
    {
        // The collection lives only in this block, so its memory is not held during the check. The
        // addresses are copied into strings because the views from the grid end with it.
        const Collection c = Collection::open(file, wait);
        for (int row = 1; row <= c.webCount(); ++row) {
            const std::string_view web = c.grid().cell(kWebColumn, row);
            if (web.empty())
                continue;
            rows.push_back(row);
            addresses.emplace_back(web);
        }
    }

    // Hours of checking are not spent for a file that could not be saved.
    if (!options.fixMovedTo.empty())
        checkSaveTarget(options.fixMovedTo);

    ProgressLine progress(err, options.progress);
    links::CheckOptions check;
    check.jobs = options.jobs;
    check.perHost = options.perHost;
    check.timeoutSeconds = options.timeoutSeconds;
    check.progress = [&progress](std::size_t done, std::size_t total) {
        progress.update(done, total);
    };
    check.jobsLowered = [&](int jobs, long openFilesLimit) {
        err << "--jobs " << options.jobs << " lowered to " << jobs
            << ": no more connections fit under the limit of " << openFilesLimit << " open files\n";
    };
    const std::vector<LinkResult> results = links::checkLinks(addresses, check);
    // The progress line goes before any result is printed, since both streams may share one
    // terminal.
    progress.clear();

    std::size_t ok = 0, movedCount = 0, dead = 0;
    std::unordered_map<std::string, std::string> moved;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const LinkResult& r = results[i];
        switch (r.verdict) {
        case Verdict::Fine:
            ++ok;
            break;
        case Verdict::Moved:
            ++movedCount;
            // An address that stands in several entries needs only one place in the map, since
            // replaceAddresses looks every row up by its text; emplace keeps the first result.
            moved.emplace(addresses[i], r.finalAddress);
            break;
        case Verdict::Dead:
            ++dead;
            break;
        case Verdict::Skipped:
            break;
        }
        if (r.verdict == Verdict::Fine || r.verdict == Verdict::Skipped) {
            if (!options.all)
                continue;
        }
        out << rows[i] << '\t' << r.status << '\t' << escapedField(addresses[i]);
        if (r.verdict == Verdict::Moved)
            out << '\t' << escapedField(r.finalAddress);
        out << '\n';
    }
    // Flushed so that the result lines come ahead of the summary when both streams go to the same
    // place.
    out.flush();
    // Skipped addresses are left out: of 10 addresses with 2 skipped, the summary says 8.
    const std::size_t checked = ok + movedCount + dead;
    err << "Checked " << withThousands(checked) << (checked == 1 ? " address: " : " addresses: ")
        << withThousands(ok) << " ok, " << withThousands(movedCount) << " moved, "
        << withThousands(dead) << " dead\n";

    if (!options.fixMovedTo.empty()) {
        const int replaced = saveWithMovedReplaced(file, options.fixMovedTo, wait, moved);
        err << "Replaced " << withThousands(static_cast<std::size_t>(replaced))
            << " moved addresses\n";
    }
    // The save is already done here, so a 1 for dead addresses does not mean that the moved ones
    // were left as they were.
    return dead > 0 ? 1 : 0;
}

} // namespace havenlist::cli
