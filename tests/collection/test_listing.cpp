/*
 * Checks the printed form of a collection line by line: a small grid goes through writeListing,
 * whose callback gathers the lines for comparison with the expected list. The parameterized cases
 * vary the number of copies over the same two entries, and the plain tests look at a new grid and
 * at unusual cell bytes.
 */
#include "collection/Listing.h"
#include "collection/MemoryGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace havenlist;

namespace {

std::vector<std::string> listing(const Grid& grid, int webCount, int copies)
{
    std::vector<std::string> lines;
    // Each view is copied into a string of its own, so the result doesn't depend on how long the
    // viewed text lives.
    writeListing(grid, webCount, copies, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

MemoryGrid twoEntries()
{
    MemoryGrid grid;
    CellTable table;
    table.appendRow("https://a.example", "first");
    table.appendRow("b", "");
    grid.replaceEntryRows(std::move(table));
    return grid;
}

struct Case {
    const char* name;
    int copies;
    std::vector<std::string> lines;
};

class Listing : public testing::TestWithParam<Case> {};

TEST_P(Listing, HeaderBlanksThenEntriesPerCopy)
{
    EXPECT_EQ(listing(twoEntries(), 2, GetParam().copies), GetParam().lines);
}

const std::string kFirst = "https://a.example // first";
const std::string kSecond = "b // ";

// The header and its two blank lines come once, not per copy: three copies of two entries give 3 +
// 3 * 2 = 9 lines. Zero or fewer copies leave just those first three.
INSTANTIATE_TEST_SUITE_P(
    Copies, Listing,
    testing::Values(Case{"One", 1, {"Haven List v.1.0", " ", " ", kFirst, kSecond}},
                    Case{"Three",
                         3,
                         {"Haven List v.1.0", " ", " ", kFirst, kSecond, kFirst, kSecond, kFirst,
                          kSecond}},
                    Case{"Zero", 0, {"Haven List v.1.0", " ", " "}},
                    Case{"Negative", -2, {"Haven List v.1.0", " ", " "}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ListingLines, NewCollectionPrintsSlashesOnly)
{
    MemoryGrid grid;
    EXPECT_EQ(listing(grid, 1, 1),
              (std::vector<std::string>{"Haven List v.1.0", " ", " ", " // "}));
}

TEST(ListingLines, CellTextsGoInUnchanged)
{
    MemoryGrid grid;
    grid.setCell(0, 1, "  a\tb ");
    grid.setCell(1, 1, "\"q\" \xe9");
    // Two blanks stand before the slashes: one ends the cell, the other belongs to the separator.
    EXPECT_EQ(entryLine(grid, 1), "  a\tb  // \"q\" \xe9");
}

} // namespace
