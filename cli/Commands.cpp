/*
 * Carries out hvl's collection commands on top of the Collection class. Commands that only look
 * open the collection and print to the given stream; those that save hand a change function to
 * updateCollection or updateCollectionTo, which do the locking, reading and saving. A refusal
 * leaves as a thrown Error, not as printed text.
 */
#include "cli/Commands.h"

#include "cli/CollectionUpdate.h"
#include "cli/Duplicates.h"
#include "cli/LineEscape.h"
#include "cli/SortProgressLine.h"
#include "collection/Collection.h"
#include "collection/EntryAppend.h"
#include "collection/Errors.h"
#include "collection/Listing.h"
#include "collection/Search.h"

#include <sys/stat.h>

namespace havenlist::cli {
namespace {

} // namespace

void checkCommand(const std::string& file, const LockWait& wait, std::ostream& out)
{
    out << Collection::open(file, wait).webCount() << '\n';
}

void listCommand(const std::string& file, const LockWait& wait, int copies, bool terminal,
                 std::ostream& out)
{
    const Collection c = Collection::open(file, wait);
    writeListing(c.grid(), c.webCount(), copies, [&out, terminal](std::string_view line) {
        if (terminal)
            out << escapedField(line);
        else
            out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
    });
}

void sortCommand(const std::string& file, const LockWait& wait, int column,
                 const std::string& output)
{
    updateCollectionTo(file, output, wait,
                       [column](Collection& c) { sortShowingProgress(c, column); });
}

void findCommand(const std::string& file, const LockWait& wait, int column, const std::string& text,
                 std::ostream& out)
{
    // Find asks for the text before it looks at the collection.
    if (text.empty())
        throw Error(ErrorCode::Refused, forgottenTextMessage(column));
    const Collection c = Collection::open(file, wait);
    // A negative row means no match. It becomes an Error, so a script reading the output never
    // gets it as an entry number.
    const int row = c.find(column, text);
    if (row < 0)
        throw Error(ErrorCode::Refused, notFoundMessage(text, column));
    out << row << '\n';
}

void copyCommand(const std::string& file, const LockWait& wait, const std::string& output)
{
    // The change does nothing, so the output is the collection as read and saved again, not a copy
    // of the file's bytes.
    updateCollectionTo(file, output, wait, [](Collection&) {});
}

void addCommand(const std::string& file, const LockWait& wait, const std::string& web,
                const std::string& remark)
{
    // The lambda refers to web and remark instead of copying them; updateCollection calls it
    // before returning, while both still exist.
    updateCollection(file, wait, MissingFile::StartNew, [&](Collection& c) {
        c.append(1, [&](std::size_t) { return EntryText{web, remark}; });
    });
}

void duplicatesCommand(const std::string& file, const LockWait& wait, std::ostream& out)
{
    const Collection c = Collection::open(file, wait);
    for (const DuplicateAddress& d : findDuplicates(c.grid(), c.webCount())) {
        // An address held by entries 2 and 5 prints as the address, a tab and "2 5".
        out << escapedField(d.address) << '\t';
        for (std::size_t i = 0; i < d.entries.size(); ++i)
            out << (i ? " " : "") << d.entries[i];
        out << '\n';
    }
}

} // namespace havenlist::cli
