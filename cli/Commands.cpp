#include "cli/Commands.h"

#include "cli/BookmarkExport.h"
#include "cli/BookmarkImport.h"
#include "cli/CollectionUpdate.h"
#include "cli/Duplicates.h"
#include "cli/OpenedCollection.h"
#include "cli/Refusal.h"
#include "cli/SortProgressLine.h"
#include "collection/CellText.h"
#include "collection/Listing.h"
#include "collection/Search.h"

#include <sys/stat.h>

namespace havenlist::cli {
namespace {

bool isNewCollection(const OpenedCollection& c)
{
    return c.webCount == 1 && c.grid.rowCount() == 2 && c.grid.cell(kWebColumn, 1).empty()
        && c.grid.cell(kRemarkColumn, 1).empty();
}

} // namespace

void checkCommand(const std::string& file, const LockWait& wait, std::ostream& out)
{
    out << openCollection(file, wait).webCount << '\n';
}

void listCommand(const std::string& file, const LockWait& wait, int copies, std::ostream& out)
{
    const OpenedCollection c = openCollection(file, wait);
    writeListing(c.grid, c.webCount, copies, [&out](std::string_view line) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
    });
}

void sortCommand(const std::string& file, const LockWait& wait, int column,
                 const std::string& output)
{
    updateCollectionTo(file, output, wait,
                       [column](OpenedCollection& c) { sortShowingProgress(c.grid, column); });
}

void findCommand(const std::string& file, const LockWait& wait, int column, const std::string& text,
                 std::ostream& out)
{
    // Find asks for the text before it looks at the collection.
    if (text.empty())
        throw Refusal(forgottenTextMessage(column));
    const OpenedCollection c = openCollection(file, wait);
    const int row = findFirstRow(c.grid, column, text);
    if (row < 0)
        throw Refusal(notFoundMessage(text, column));
    out << row << '\n';
}

void copyCommand(const std::string& file, const LockWait& wait, const std::string& output)
{
    updateCollectionTo(file, output, wait, [](OpenedCollection&) {});
}

void addCommand(const std::string& file, const LockWait& wait, const std::string& web,
                const std::string& remark)
{
    updateCollection(file, wait, MissingFile::StartNew, [&](OpenedCollection& c) {
        if (!isNewCollection(c)) {
            c.webCount += 1;
            c.grid.setRowCount(c.webCount + 1);
        }
        c.grid.setCell(kWebColumn, c.webCount, storableCellText(web));
        c.grid.setCell(kRemarkColumn, c.webCount, storableCellText(remark));
    });
}

void duplicatesCommand(const std::string& file, const LockWait& wait, std::ostream& out)
{
    const OpenedCollection c = openCollection(file, wait);
    for (const DuplicateAddress& d : findDuplicates(c.grid, c.webCount)) {
        out << d.address << '\t';
        for (std::size_t i = 0; i < d.entries.size(); ++i)
            out << (i ? " " : "") << d.entries[i];
        out << '\n';
    }
}

void importCommand(const std::string& bookmarks, const LockWait& wait, const std::string& output)
{
    const auto links = readBookmarkFile(bookmarks);
    OpenedCollection c;
    if (!links.empty()) {
        c.webCount = static_cast<int>(links.size());
        c.grid.setRowCount(c.webCount + 1);
        for (int i = 0; i < c.webCount; ++i) {
            c.grid.setCell(kWebColumn, i + 1, links[i].address);
            c.grid.setCell(kRemarkColumn, i + 1, links[i].title);
        }
    }
    saveCollection(output, wait, c);
}

void exportCommand(const std::string& file, const LockWait& wait, const std::string& output)
{
    const OpenedCollection c = openCollection(file, wait);
    writeBookmarkFile(output, c.grid, c.webCount);
}

} // namespace havenlist::cli
