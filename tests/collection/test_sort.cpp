/*
 * Checks the grid sort and exchangeSortOrder on small collections worked out by hand. gridWith
 * puts a title row above the entries and entryRows reads the entries back without it, so the tests
 * compare plain pairs of strings. The examples go through both the grid sort and the literal
 * procedure, which must end in the same rows. The later tests cover the current cell, a grid
 * without entries, progress counts and stopping early.
 */
#include "LiteralExchangeSort.h"
#include "collection/MemoryGrid.h"
#include "collection/Sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace havenlist;

namespace {

using Rows = std::vector<literal::Row>;

MemoryGrid gridWith(const Rows& rows)
{
    MemoryGrid grid;
    grid.setCell(0, 0, "Web Address");
    grid.setCell(1, 0, "Remark");
    CellTable table;
    for (const auto& row : rows)
        table.appendRow(row[0], row[1]);
    grid.replaceEntryRows(std::move(table));
    return grid;
}

// Starts at row 1 to leave out the titles, so a grid with nothing else gives an empty list.
Rows entryRows(const Grid& grid)
{
    Rows rows;
    for (int r = 1; r < grid.rowCount(); ++r)
        rows.push_back({std::string(grid.cell(0, r)), std::string(grid.cell(1, r))});
    return rows;
}

struct Example {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    int column;
    Rows before;
    Rows after;
};

class SortExample : public testing::TestWithParam<Example> {};

TEST_P(SortExample, EndsAsDescribed)
{
    const Example& ex = GetParam();
    MemoryGrid grid = gridWith(ex.before);
    sortRows(grid, ex.column);
    EXPECT_EQ(entryRows(grid), ex.after);
    EXPECT_EQ(grid.cell(0, 0), "Web Address");
    EXPECT_EQ(grid.cell(1, 0), "Remark");

    // The literal sort works in place and needs its own copy. A mistake in the expected rows fails
    // both checks, while a fault in the grid sort fails just the first.
    Rows literalRows = ex.before;
    literal::sortRows(literalRows, ex.column);
    EXPECT_EQ(literalRows, ex.after) << "the literal sort disagrees with the example itself";
}

// The expected rows come from comparing each position with the later ones and exchanging at once
// when the later text is smaller, unless one non-empty text begins the other. In {ab, a, aa}, ab
// and a are left alone, then ab and aa change places, giving {aa, a, ab}. Equal texts can lose
// their order: in b/r1, b/r2, a/r3 the first and last rows swap, which puts r2 above r1.
INSTANTIATE_TEST_SUITE_P(
    Examples, SortExample,
    testing::Values(Example{"ComparisonTextFollowsExchange",
                            0,
                            {{"c", ""}, {"a", ""}, {"b", ""}},
                            {{"a", ""}, {"b", ""}, {"c", ""}}},
                    Example{"BytesNotNumbers", 0, {{"9", ""}, {"10", ""}}, {{"10", ""}, {"9", ""}}},
                    Example{"UpperCaseFirst",
                            0,
                            {{"apple", ""}, {"Zebra", ""}, {"Apple", ""}},
                            {{"Apple", ""}, {"Zebra", ""}, {"apple", ""}}},
                    Example{"HighBytesLast",
                            0,
                            {{"\xe9t\xe9", ""}, {"zoo", ""}, {"Zoo", ""}},
                            {{"Zoo", ""}, {"zoo", ""}, {"\xe9t\xe9", ""}}},
                    Example{"EmptyCellsRise",
                            0,
                            {{"x", "1"}, {"", "2"}, {"y", "3"}, {"", "4"}},
                            {{"", "2"}, {"", "4"}, {"x", "1"}, {"y", "3"}}},
                    Example{"LongerAboveItsBeginningStays",
                            0,
                            {{"abc", ""}, {"ab", ""}},
                            {{"abc", ""}, {"ab", ""}}},
                    Example{"BeginningAboveLongerStays",
                            0,
                            {{"ab", ""}, {"abc", ""}},
                            {{"ab", ""}, {"abc", ""}}},
                    Example{"PrefixPairCarriedPast",
                            0,
                            {{"ab", ""}, {"a", ""}, {"aa", ""}},
                            {{"aa", ""}, {"a", ""}, {"ab", ""}}},
                    Example{"PrefixPairCarriedPastLonger",
                            0,
                            {{"ab", ""}, {"abc", ""}, {"aa", ""}},
                            {{"aa", ""}, {"abc", ""}, {"ab", ""}}},
                    Example{"EqualTextsDoNotKeepOrder",
                            0,
                            {{"b", "r1"}, {"b", "r2"}, {"a", "r3"}},
                            {{"a", "r3"}, {"b", "r2"}, {"b", "r1"}}},
                    Example{"RemarkColumnCarriesWeb",
                            1,
                            {{"w1", "zz"}, {"w2", ""}, {"w3", "mm"}},
                            {{"w2", ""}, {"w3", "mm"}, {"w1", "zz"}}},
                    Example{"OneEntryUntouched", 0, {{"z", "r"}}, {{"z", "r"}}},
                    Example{"AlreadySorted",
                            0,
                            {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                            {{"a", "1"}, {"b", "2"}, {"c", "3"}}}),
    [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

TEST(Sort, KeepsCurrentCellAndTitleRow)
{
    MemoryGrid grid = gridWith({{"c", "3"}, {"a", "1"}, {"b", "2"}});
    grid.setCurrentCell(1, 2);
    sortRows(grid, 0);
    // The current cell is a position and does not follow its entry: row 2 held "a" before the sort
    // and holds "b" after it.
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.cell(1, 2), "2");
    EXPECT_EQ(grid.rowCount(), 4);
}

TEST(Sort, GridWithoutEntryRowIsLeftAlone)
{
    MemoryGrid grid;
    grid.setCell(0, 0, "Web Address");
    grid.setRowCount(1);
    sortRows(grid, 0);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cell(0, 0), "Web Address");
}

TEST(Sort, OrderOfTextsAndCancel)
{
    const std::vector<std::string_view> texts = {"ab", "abc", "aa", "", "b"};
    // The result holds indexes into texts, top row first: here 3, 2, 0, 1, 4.
    const auto order = exchangeSortOrder(texts);
    ASSERT_TRUE(order.has_value());
    std::vector<std::string_view> sorted;
    for (int i : *order)
        sorted.push_back(texts[i]);
    // 'ab' and 'abc' never exchange with each other; each is carried down by 'aa'.
    EXPECT_EQ(sorted, (std::vector<std::string_view>{"", "aa", "ab", "abc", "b"}));

    // Below zero, so that a first report of 0 passes.
    std::int64_t lastDone = -1;
    std::int64_t seenTotal = 0;
    const auto counted = exchangeSortOrder(texts, [&](std::int64_t done, std::int64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        seenTotal = total;
        return true;
    });
    EXPECT_EQ(counted, order);
    // Five texts make 5 * 4 / 2 = 10 pairs.
    EXPECT_EQ(seenTotal, 10);
    EXPECT_EQ(lastDone, 10);

    EXPECT_FALSE(exchangeSortOrder(texts, [](std::int64_t, std::int64_t) { return false; }));
}

TEST(Sort, StoppedSortLeavesGridUntouched)
{
    const Rows rows = {{"c", "3"}, {"a", "1"}, {"b", "2"}};
    for (const int stopAfter : {0, 1}) {
        MemoryGrid grid = gridWith(rows);
        int calls = 0;
        // Allows stopAfter calls and refuses the next, so with 1 the sort must ask at least twice
        // over three rows.
        auto keepGoing = [&](std::int64_t, std::int64_t) { return calls++ < stopAfter; };
        EXPECT_FALSE(sortRows(grid, 0, keepGoing));
        EXPECT_EQ(entryRows(grid), rows) << "stopped after " << stopAfter;
    }
    MemoryGrid grid = gridWith(rows);
    EXPECT_TRUE(sortRows(grid, 0, [](std::int64_t, std::int64_t) { return true; }));
    EXPECT_EQ(entryRows(grid), (Rows{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

} // namespace
