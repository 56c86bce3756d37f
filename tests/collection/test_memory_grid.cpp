/*
 * Holds MemoryGrid to its rules for row counts, the fixed title row, the current cell and cell
 * texts. Most tests start from numbered rows, so a text tells which row it came from, then change
 * the grid and read it back. A recording observer shows how changes are reported, and the grid's
 * bulk operations are compared with the base class's versions on equal copies.
 */
#include "collection/CellTable.h"
#include "collection/GridObserver.h"
#include "collection/MemoryGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using havenlist::CellTable;
using havenlist::MemoryGrid;

namespace {

// Records the observer calls so a test can check that a bulk change is reported in one step.
struct Recorder : havenlist::GridObserver {
    std::vector<std::string> calls;
    void cellsChanged(int first, int last) override
    {
        calls.push_back("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
    void rowsAboutToBeInserted(int first, int last) override
    {
        calls.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
    }
    // The closing half of each pair is left out, so one insertion, removal or reset adds a single
    // entry to calls.
    void rowsInserted() override {}
    void rowsAboutToBeRemoved(int first, int last) override
    {
        calls.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
    }
    void rowsRemoved() override {}
    void aboutToReset() override { calls.push_back("reset"); }
    void reset() override {}
    void currentCellChanged(int col, int row) override
    {
        calls.push_back("current " + std::to_string(col) + "," + std::to_string(row));
    }
};

CellTable oneEntry()
{
    CellTable table;
    table.appendRow("x", "y");
    return table;
}

// Row r holds "w" and r in column 0 and "r" and r in column 1, the title row included: three rows
// give "w0" to "w2". The rows must exist before their cells are filled.
MemoryGrid gridWithRows(int rows)
{
    MemoryGrid grid;
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        grid.setCell(0, r, "w" + std::to_string(r));
        grid.setCell(1, r, "r" + std::to_string(r));
    }
    return grid;
}

TEST(MemoryGrid, StartsWithTitleRowAndOneEmptyEntry)
{
    MemoryGrid grid;
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.colCount(), 2);
    EXPECT_EQ(grid.currentCol(), 0);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.cell(0, 1), "");
    EXPECT_EQ(grid.cell(1, 0), "");
}

struct RowCountCase {
    const char* name;
    int startRows;
    int currentRow;
    int newCount;
    int expectRows;
    int expectFixed;
    int expectCurrentRow;
};

class RowCountRule : public ::testing::TestWithParam<RowCountCase> {};

TEST_P(RowCountRule, AppliesTheGridsRules)
{
    const RowCountCase& c = GetParam();
    MemoryGrid grid = gridWithRows(c.startRows);
    // Column 1 is chosen because a new grid starts in column 0; a row change that reset the column
    // would show.
    grid.setCurrentCell(1, c.currentRow);
    grid.setRowCount(c.newCount);
    EXPECT_EQ(grid.rowCount(), c.expectRows);
    EXPECT_EQ(grid.fixedRows(), c.expectFixed);
    EXPECT_EQ(grid.currentRow(), c.expectCurrentRow);
    EXPECT_EQ(grid.currentCol(), 1);
    // Kept rows keep their texts; added rows start empty.
    for (int r = 0; r < grid.rowCount(); ++r) {
        const std::string expected = r < c.startRows ? "w" + std::to_string(r) : "";
        EXPECT_EQ(grid.cell(0, r), expected) << "row " << r;
    }
}

// Rows count from 0, so shrinking from 6 to 3 with row 5 current moves it to row 2. A single
// remaining row can't be a title with entries below it: the fixed count drops to 0 and row 0
// becomes current. A count of -5 ends the same way as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCountRule,
    ::testing::Values(RowCountCase{"grow", 3, 2, 6, 6, 1, 2},
                      RowCountCase{"same_count_changes_nothing", 4, 3, 4, 4, 1, 3},
                      RowCountCase{"shrink_keeps_current_above", 6, 2, 4, 4, 1, 2},
                      RowCountCase{"shrink_moves_current_to_last_row", 6, 5, 3, 3, 1, 2},
                      RowCountCase{"one_row_drops_the_fixed_row", 4, 3, 1, 1, 0, 0},
                      RowCountCase{"below_one_is_taken_as_one", 4, 1, -5, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryGrid, FixedRowsNeverComeBack)
{
    MemoryGrid grid = gridWithRows(3);
    grid.setRowCount(1);
    grid.setRowCount(5);
    EXPECT_EQ(grid.fixedRows(), 0);
    EXPECT_EQ(grid.cell(0, 0), "w0");
    EXPECT_EQ(grid.cell(0, 4), "");
}

TEST(MemoryGrid, FixTitleRowBringsTheTitleRowBackOnceARowFollowsIt)
{
    MemoryGrid grid = gridWithRows(3);
    grid.setRowCount(1);
    // With one row there is nothing to follow the title, so this call changes nothing. After
    // growth to three rows the second call fixes row 0 and pushes the current cell from row 0 to
    // row 1, keeping its column.
    grid.fixTitleRow();
    EXPECT_EQ(grid.fixedRows(), 0);
    grid.setRowCount(3);
    grid.setCurrentCell(1, 0);
    grid.fixTitleRow();
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.currentCol(), 1);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.cell(0, 0), "w0");
    grid.setCurrentRow(0);
    EXPECT_EQ(grid.currentRow(), 1);
}

TEST(MemoryGrid, RemovedRowsTakeTheirTextsWithThem)
{
    MemoryGrid grid = gridWithRows(4);
    grid.setRowCount(2);
    // Rows 2 and 3 held "w2" and "r3" before the shrink. Growing again must not uncover the old
    // texts.
    grid.setRowCount(4);
    EXPECT_EQ(grid.cell(0, 2), "");
    EXPECT_EQ(grid.cell(1, 3), "");
}

TEST(MemoryGrid, CellsHoldAnyBytesOfAnyLength)
{
    MemoryGrid grid;
    // The length is given because the bytes begin with a null, at which a plain C string would
    // end.
    const std::string bytes = std::string("\0\xff\n x ", 6) + std::string(100000, 'a');
    grid.setCell(1, 1, bytes);
    EXPECT_EQ(grid.cell(1, 1), bytes);
}

TEST(MemoryGrid, SettingTheCurrentCellToItsValueReportsNothing)
{
    MemoryGrid grid = gridWithRows(4);
    Recorder recorder;
    // Attached after the rows are filled, so the recorder sees only the calls under test. The
    // current cell is then 0,1, which makes the first two setters repeats.
    grid.setObserver(&recorder);
    grid.setCurrentCol(0);
    grid.setCurrentRow(1);
    EXPECT_TRUE(recorder.calls.empty());
    grid.setCurrentRow(3);
    grid.setCurrentCol(1);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"current 0,3", "current 1,3"}));
}

TEST(MemoryGrid, BulkChangesMatchTheirStepByStepForms)
{
    // The in-memory grid's own bulk operations against the plain cell-by-cell steps.
    using Apply = void (*)(MemoryGrid&);
    // Writing Grid:: before the call picks the base class's form even on a MemoryGrid, so both
    // forms can run on the same type.
    struct Step {
        const char* name;
        Apply bulk;
        Apply plain;
    } steps[] = {
        {"remove first", [](MemoryGrid& g) { g.removeRowShifting(1); },
         [](MemoryGrid& g) { g.Grid::removeRowShifting(1); }},
        {"remove middle", [](MemoryGrid& g) { g.removeRowShifting(3); },
         [](MemoryGrid& g) { g.Grid::removeRowShifting(3); }},
        {"remove last", [](MemoryGrid& g) { g.removeRowShifting(5); },
         [](MemoryGrid& g) { g.Grid::removeRowShifting(5); }},
        {"permute",
         [](MemoryGrid& g) {
             // Reorders the four rows from row 2 to row 5. The order isn't its own inverse, so a
             // form reading the list in the opposite direction would give different rows.
             g.permuteRows(2, {3, 0, 2, 1});
         },
         [](MemoryGrid& g) {
             g.Grid::permuteRows(2, {3, 0, 2, 1});
         }},
        {"replace", [](MemoryGrid& g) { g.replaceEntryRows(oneEntry()); },
         [](MemoryGrid& g) { g.Grid::replaceEntryRows(oneEntry()); }},
        {"replace with nothing", [](MemoryGrid& g) { g.replaceEntryRows(CellTable()); },
         [](MemoryGrid& g) { g.Grid::replaceEntryRows(CellTable()); }},
    };
    for (const Step& step : steps) {
        MemoryGrid bulk = gridWithRows(6);
        // The last row is current, so every step that shortens the grid must also move the current
        // row, and both forms must agree where.
        bulk.setCurrentCell(1, 5);
        MemoryGrid plain = bulk;
        step.bulk(bulk);
        step.plain(plain);
        // Stops here on a mismatch, since the cell loop below uses one grid's row count to read
        // both.
        ASSERT_EQ(bulk.rowCount(), plain.rowCount()) << step.name;
        EXPECT_EQ(bulk.fixedRows(), plain.fixedRows()) << step.name;
        EXPECT_EQ(bulk.currentRow(), plain.currentRow()) << step.name;
        for (int r = 0; r < bulk.rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(bulk.cell(c, r), plain.cell(c, r)) << step.name << " " << c << "," << r;
    }
}

TEST(MemoryGrid, RemovingARowIsReportedAsOneRemovalAndOneRangeChange)
{
    MemoryGrid grid = gridWithRows(1000);
    Recorder recorder;
    grid.setObserver(&recorder);
    grid.removeRowShifting(1);
    // Of rows 0 to 999, the texts of 2 to 999 move up into 1 to 998 and the last row goes.
    // Observers therefore hear of row 999 being removed, although the caller named row 1.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"remove 999-999", "changed 1-998"}));
    EXPECT_EQ(grid.cell(0, 1), "w2");
}

} // namespace

namespace {

TEST(MemoryGrid, TheCurrentCellNeverLiesInTheFixedTitleRow)
{
    MemoryGrid grid = gridWithRows(4);
    grid.setCurrentCell(1, 0);
    EXPECT_EQ(grid.currentRow(), 1);
    // Shrinking to one row gives up the fixed title row for good, so after growing again row 0 may
    // be current.
    grid.setRowCount(1);
    grid.setRowCount(3);
    grid.setCurrentCell(0, 0);
    EXPECT_EQ(grid.currentRow(), 0);
}

} // namespace
