/*
 * Checks the search for the first entry containing a text, and the messages shown around it. Each
 * case builds a grid with titles in row 0 and its entries below, then compares the row from
 * findFirstRow with the expected one. Matching is by exact bytes, in one column, anywhere in the
 * cell.
 */
#include "collection/MemoryGrid.h"
#include "collection/Search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace havenlist;

namespace {

struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries; // web, remark
    int column;
    std::string text;
    // A grid row, not an index into entries: the first entry is row 1 because the titles take row
    // 0.
    int row; // expected; -1 for not found
};

class Search : public testing::TestWithParam<Case> {};

TEST_P(Search, FindsFirstMatchingRow)
{
    const Case& c = GetParam();
    MemoryGrid grid;
    grid.setCell(0, 0, "Web Address");
    grid.setCell(1, 0, "Remark");
    CellTable table;
    for (const auto& [web, remark] : c.entries)
        table.appendRow(web, remark);
    grid.replaceEntryRows(std::move(table));
    EXPECT_EQ(findFirstRow(grid, c.column, c.text), c.row);
}

// OneBlank also shows that the title row is skipped, since "Web Address" contains a blank. Row 2
// has its blank in the other column, so the answer is row 3. An empty cell doesn't match a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    testing::Values(
        Case{"AtEndOfCell", {{"xyzabc", ""}}, 0, "abc", 1},
        Case{"AtStartOfCell", {{"q", ""}, {"abcxyz", ""}}, 0, "a", 2},
        Case{"OneByteAtEnd", {{"xyz", ""}}, 0, "z", 1},
        Case{"LongerThanCell", {{"ab", ""}}, 0, "abc", -1},
        Case{"CaseCounts", {{"abc", ""}}, 0, "ABC", -1},
        Case{"LeadingBlankCounts", {{"abc", ""}, {"x abc", ""}}, 0, " abc", 2},
        Case{"TrailingBlankCounts", {{"abc", ""}, {"abc d", ""}}, 0, "abc ", 2},
        Case{"OneBlank", {{"ab", ""}, {"", " "}, {"a b", ""}}, 0, " ", 3},
        Case{"FirstOfSeveral", {{"xx", ""}, {"axb", ""}, {"x", ""}}, 0, "x", 1},
        Case{"OnlyChosenColumnWeb", {{"w", "needle"}}, 0, "needle", -1},
        Case{"OnlyChosenColumnRemark", {{"needle", "r"}, {"w", "a needle"}}, 1, "needle", 2},
        Case{"EmptyCellsPassedOver", {{"", ""}, {"", ""}}, 0, "a", -1},
        Case{"OnlyEntryBlank", {{"", ""}}, 1, " ", -1},
        Case{"HighBytes", {{"caf\xc3\xa9", ""}}, 0, "\xc3\xa9", 1},
        Case{"NoEntryRow", {}, 0, "a", -1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SearchGrid, RowCountOneAfterShrinking)
{
    MemoryGrid grid;
    grid.setCell(0, 1, "a");
    // Drops the row holding the match, leaving only row 0.
    grid.setRowCount(1);
    EXPECT_EQ(findFirstRow(grid, 0, "a"), -1);
}

TEST(SearchTexts, WordForWord)
{
    EXPECT_EQ(sectionName(0), "Web");
    EXPECT_EQ(sectionName(1), "Remark");
    EXPECT_EQ(forgottenTextMessage(0), "You Forgot To Enter A Web !");
    EXPECT_EQ(forgottenTextMessage(1), "You Forgot To Enter A Remark !");
    EXPECT_EQ(notFoundMessage("xyz", 0), "xyz Not Found In \"Web\" Section.");
    // The text goes in untrimmed, so its last blank and the message's own make two.
    EXPECT_EQ(notFoundMessage(" a b ", 1), " a b  Not Found In \"Remark\" Section.");
}

} // namespace
