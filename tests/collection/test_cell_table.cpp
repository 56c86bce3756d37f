#include "collection/CellTable.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using namespace havenlist;

namespace {

using Model = std::vector<std::array<std::string, 2>>;

void expectSame(const CellTable& table, const Model& model, int step)
{
    ASSERT_EQ(table.rowCount(), static_cast<int>(model.size())) << "step " << step;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int col = 0; col < 2; ++col)
            ASSERT_EQ(table.cell(col, row), model[row][col])
                << "step " << step << " cell " << col << "," << row;
    }
}

// Every operation checked against plain strings, with enough overwriting for the store to be
// compacted many times over, and texts copied from the table's own cells while it grows.
TEST(CellTable, BehavesAsRowsOfStringsThroughCompaction)
{
    std::uint64_t state = 5;
    auto below = [&state](std::uint64_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % bound);
    };
    auto text = [&](int length) {
        std::string t(static_cast<std::size_t>(length), 'a');
        for (char& c : t)
            c = static_cast<char>('a' + below(26));
        return t;
    };

    CellTable table;
    Model model;
    for (int step = 0; step < 6000; ++step) {
        const int rows = static_cast<int>(model.size());
        const int op = rows == 0 ? 0 : below(8);
        if (op == 0) {
            const std::string web = text(below(40)), remark = text(below(3000));
            table.appendRow(web, remark);
            model.push_back({web, remark});
        } else if (op <= 2) {
            const int col = below(2), row = below(rows);
            const std::string t = text(below(4000));
            table.setCell(col, row, t);
            model[row][col] = t;
        } else if (op == 3) {
            const int col = below(2), row = below(rows), fromCol = below(2), fromRow = below(rows);
            table.setCell(col, row, table.cell(fromCol, fromRow));
            model[row][col] = model[fromRow][fromCol];
        } else if (op == 4) {
            const int row = below(rows);
            table.eraseRow(row);
            model.erase(model.begin() + row);
        } else if (op == 5) {
            const int a = below(rows), b = below(rows);
            table.swapRows(a, b);
            std::swap(model[a], model[b]);
        } else if (op == 6) {
            const int first = below(rows), count = below(rows - first + 1);
            std::vector<int> order(static_cast<std::size_t>(count));
            std::iota(order.begin(), order.end(), 0);
            for (int i = count - 1; i > 0; --i)
                std::swap(order[i], order[below(i + 1)]);
            table.permuteRows(first, order);
            Model moved;
            for (int from : order)
                moved.push_back(model[first + from]);
            std::copy(moved.begin(), moved.end(), model.begin() + first);
        } else {
            const int count = std::max(0, rows + below(5) - 3);
            table.resize(count);
            model.resize(static_cast<std::size_t>(count));
        }
        expectSame(table, model, step);
        if (HasFatalFailure())
            return;
    }
}

TEST(CellTable, RowsCanLieInAnAdoptedStore)
{
    CellTable table = CellTable::withText("--web1::remark1\r\n");
    table.appendRowAt(2, 4, 8, 7);
    table.appendRowAt(0, 0, 0, 0);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(0, 0), "web1");
    EXPECT_EQ(table.cell(1, 0), "remark1");
    EXPECT_EQ(table.cell(0, 1), "");

    // Writing a cell leaves the others where they are, and equality looks at texts only.
    table.setCell(0, 1, table.cell(1, 0));
    CellTable same;
    same.appendRow("web1", "remark1");
    same.appendRow("remark1", "");
    EXPECT_EQ(table, same);
    same.setCell(1, 1, "x");
    EXPECT_FALSE(table == same);
}

// Another table's rows come after these with their texts, whatever either store holds unused,
// and the joined table goes on like any other.
TEST(CellTable, TakesAnotherTablesRowsAfterItsOwn)
{
    CellTable first = CellTable::withText("left behind");
    first.appendRow("a", "");
    CellTable second;
    second.appendRow("", "b");
    second.appendRow("c", "d");
    second.setCell(0, 1, "overwritten c");
    first.appendRows(second);
    expectSame(first, {{"a", ""}, {"", "b"}, {"overwritten c", "d"}}, 0);
    first.eraseRow(0);
    first.setCell(1, 0, "b2");
    first.appendRow("e", "f");
    for (int i = 0; i < 1000; ++i)
        first.setCell(0, 2, std::string(100, static_cast<char>('0' + i % 10)));
    expectSame(first, {{"", "b2"}, {"overwritten c", "d"}, {std::string(100, '9'), "f"}}, 1);
    expectSame(second, {{"", "b"}, {"overwritten c", "d"}}, 2);
    // Taking the other table's rows reads the same, and leaves it empty.
    CellTable third;
    third.appendRow("g", "h");
    first.appendRows(std::move(second));
    first.appendRows(std::move(third));
    expectSame(first,
               {{"", "b2"},
                {"overwritten c", "d"},
                {std::string(100, '9'), "f"},
                {"", "b"},
                {"overwritten c", "d"},
                {"g", "h"}},
               3);
    EXPECT_EQ(second.rowCount(), 0);
}

// Two large tables join without either's texts held twice whole: the other table's store is
// given back a piece at a time as it is copied, and a store too small for both is made once at
// its full size, its own texts moved in the same way.
TEST(CellTable, JoinsLargeTablesWithoutHoldingTheirTextsTwice)
{
    auto join = [] {
        CellTable first, second;
        const std::string megabyte(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) {
            first.appendRow(megabyte, "");
            second.appendRow(megabyte, "y");
        }
        const long long growth =
            havenlist::test::peakMemoryGrowth([&] { first.appendRows(std::move(second)); });
        const bool joined = first.rowCount() == 128 && first.cell(0, 127) == megabyte &&
                            first.cell(1, 127) == "y" && second.rowCount() == 0;
        // Copying and growing the store whole takes 128 MB more.
        std::_Exit(growth < 0 ? 3 : !joined ? 4 : growth > (32 << 20) ? 5 : 0);
    };
    EXPECT_EXIT(join(), testing::ExitedWithCode(0), "");
}

} // namespace
