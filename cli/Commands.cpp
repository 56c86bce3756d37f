#include "cli/Commands.h"

#include "cli/Duplicates.h"
#include "cli/OpenedCollection.h"
#include "cli/Refusal.h"
#include "collection/Errors.h"
#include "collection/Listing.h"
#include "collection/Search.h"
#include "collection/Sort.h"

namespace havenlist::cli {
namespace {

constexpr int kFileNotFound = 2;

} // namespace

void checkCommand(const std::string& file, std::ostream& out)
{
    out << openCollection(file).webCount << '\n';
}

void listCommand(const std::string& file, int copies, std::ostream& out)
{
    const OpenedCollection c = openCollection(file);
    writeListing(c.grid, c.webCount, copies, [&out](std::string_view line) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
    });
}

void sortCommand(const std::string& file, int column, const std::string& output)
{
    OpenedCollection c = openCollection(file);
    sortRows(c.grid, column);
    saveCollection(output.empty() ? file : output, c);
}

void findCommand(const std::string& file, int column, const std::string& text, std::ostream& out)
{
    // Find asks for the text before it looks at the collection.
    if (text.empty())
        throw Refusal(forgottenTextMessage(column));
    const OpenedCollection c = openCollection(file);
    const int row = findFirstRow(c.grid, column, text);
    if (row < 0)
        throw Refusal(notFoundMessage(text, column));
    out << row << '\n';
}

void copyCommand(const std::string& file, const std::string& output)
{
    saveCollection(output, openCollection(file));
}

void addCommand(const std::string& file, const std::string& web, const std::string& remark)
{
    OpenedCollection c;
    try {
        c = openCollection(file);
    } catch (const IoError& e) {
        if (e.code() != kFileNotFound)
            throw;
    }
    if (!isNewCollection(c)) {
        c.webCount += 1;
        c.grid.setRowCount(c.webCount + 1);
    }
    c.grid.setCell(kWebColumn, c.webCount, web);
    c.grid.setCell(kRemarkColumn, c.webCount, remark);
    saveCollection(file, c);
}

void duplicatesCommand(const std::string& file, std::ostream& out)
{
    const OpenedCollection c = openCollection(file);
    for (const DuplicateAddress& d : findDuplicates(c.grid, c.webCount)) {
        out << d.address << '\t';
        for (std::size_t i = 0; i < d.entries.size(); ++i)
            out << (i ? " " : "") << d.entries[i];
        out << '\n';
    }
}

} // namespace havenlist::cli
