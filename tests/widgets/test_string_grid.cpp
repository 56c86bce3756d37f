/*
 * Checks that StringGridModel and the table view on top of it stay in step with a MemoryGrid,
 * whichever side makes the change. The model tests alter the grid and look at the data, flags and
 * signals that come out, or store text through the model and look at the grid's bytes. The view
 * tests use the StringGridWindow fixture to move by program, key or mouse and compare the grid's
 * current cell with the view's. Grid calls take column then row and count the title row, while
 * model indexes take row then column and leave it out as long as it is fixed.
 */
#include "collection/CellTable.h"
#include "widgets/StringGridModel.h"
#include "widgets/support/StringGridWindow.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>

#include <functional>

using havenlist::CellTable;
using havenlist::MemoryGrid;
using havenlist::StringGridModel;
using havenlist::test::StringGridWindow;

namespace {

// Global because a Qt message handler is a plain function and cannot carry captured state. The
// test clears it before use.
QStringList modelWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Debug and info messages are dropped; warnings and anything more severe count as a model
    // fault.
    if (type != QtDebugMsg && type != QtInfoMsg)
        modelWarnings << text;
}

// Fills column 0 only: entries(3) holds web0, web1 and web2 with empty remarks, and entries(0) has
// no rows.
CellTable entries(int rows)
{
    CellTable table(rows);
    for (int r = 0; r < rows; ++r)
        table.setCell(0, r, "web" + std::to_string(r));
    return table;
}

} // namespace

TEST(StringGridModel, StaysConsistentThroughGridOperations)
{
    MemoryGrid grid;
    StringGridModel model(grid);
    modelWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        // The tester checks the model again whenever it signals a change, and in this mode reports
        // through the message log. The inner block destroys it while the collecting handler is
        // still installed.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        grid.setCell(0, 0, "Web Address");
        grid.setCell(1, 1, "remark");
        grid.setRowCount(6);
        // The current cell is put on the last row so that the shrink to 4 rows takes that row
        // away.
        grid.setCurrentCell(1, 5);
        grid.setRowCount(4);
        grid.removeRowShifting(1);
        grid.permuteRows(1, {1, 0});
        grid.replaceEntryRows(entries(5));
        // With one row left the title row becomes ordinary, and growing to 3 does not fix it
        // again. That is why the final cell in grid row 0 is read at model row 0 below.
        grid.setRowCount(1);
        grid.setRowCount(3);
        grid.replaceEntryRows(entries(0));
        grid.setCell(1, 0, "x");
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelWarnings.isEmpty()) << modelWarnings.join('\n').toStdString();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), "x");
}

TEST(StringGridModel, MapsTitleRowToHeaderUntilItStopsBeingFixed)
{
    MemoryGrid grid;
    StringGridModel model(grid);
    grid.setCell(0, 0, "Web Address");
    grid.setCell(0, 1, "first");
    // The grid has two rows, but the fixed title row is served as header data, so grid row 1 is
    // model row 0.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Web Address");
    EXPECT_EQ(model.index(0, 0).data().toString(), "first");

    // With the title row no longer fixed the offset is gone: grid row 0 moves from the header to
    // model row 0.
    grid.setRowCount(1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_EQ(model.index(0, 0).data().toString(), "Web Address");
    EXPECT_TRUE(model.index(0, 0).flags() & Qt::ItemIsSelectable);
    // Row 0 is never saved, so it takes no edits.
    EXPECT_FALSE(model.index(0, 0).flags() & Qt::ItemIsEditable);

    grid.setRowCount(2);
    EXPECT_TRUE(model.index(1, 0).flags() & Qt::ItemIsEditable);
}

TEST(StringGridModel, ShowsBytesAsUtf8AndStoresOnlyChangedText)
{
    MemoryGrid grid;
    StringGridModel model(grid);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    const std::string invalid = "a\xff\xfe"
                                "b";
    grid.setCell(0, 1, invalid);
    grid.setCell(1, 1, "caf\xc3\xa9");
    EXPECT_EQ(model.index(0, 0).data().toString(), QString::fromUtf8(invalid.data(), 4));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("caf\u00e9"));

    // The shown text has replacement characters for the two bad bytes. Writing it back would turn
    // them into other bytes, so text equal to what is shown must leave the cell alone.
    EXPECT_TRUE(model.setData(model.index(0, 0), model.index(0, 0).data()));
    EXPECT_EQ(grid.cell(0, 1), invalid);
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("\u00e9")));
    EXPECT_EQ(grid.cell(0, 1), "\xc3\xa9");
}

// However many rows a bulk change touches, the view hears of it once.
// A long cell is drawn from its first 4096 characters, never a cut character, while the editor
// and a store take the whole text and a 16 MB cell stays whole.
TEST(StringGridModel, DrawsTheStartOfALongCellAndEditsAllOfIt)
{
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    const struct {
        const char* name;
        std::string cell;
        QString drawn;
    } cases[] = {
        {"short", "https://a.example/", "https://a.example/"},
        {"ASCII", std::string(16 << 20, 'x'), QString(4096, u'x')},
        {"two-byte characters",
         [] {
             std::string s;
             for (int i = 0; i < 5000; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         QString(4096, QChar(0xE9))},
        {"a pair cut at the end",
         [&] {
             // The single leading letter puts each pair at an odd offset, so the limit of 4096
             // falls in the middle of one.
             std::string s = "a";
             for (int i = 0; i < 3000; ++i)
                 s += emoji;
             return s;
         }(),
         [&] {
             // One letter and 2047 pairs make 1 + 2 * 2047 = 4095 units. The next pair would end
             // at 4097, so it is left out whole and the text is one unit short of the limit.
             QString s = "a";
             for (int i = 0; i < 2047; ++i)
                 s += QString::fromUtf8(emoji);
             return s;
         }()},
        {"bytes that are not UTF-8", std::string(5000, '\xFF'),
         QString(4096, QChar::ReplacementCharacter)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryGrid grid;
        StringGridModel model(grid);
        grid.setCell(0, 1, c.cell);
        const QModelIndex index = model.index(0, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.drawn);
        const QString whole = index.data(Qt::EditRole).toString();
        EXPECT_EQ(whole, QString::fromUtf8(c.cell.data(), static_cast<qsizetype>(c.cell.size())));
        // Stored back unchanged, the bytes stay as they were.
        model.setData(index, whole);
        EXPECT_EQ(grid.cell(0, 1), c.cell);
    }
}

TEST(StringGridModel, BulkChangesArriveInOneStep)
{
    struct Case {
        const char* name;
        std::function<void(MemoryGrid&)> change;
        // How often each signal may arrive for one change, whatever the number of rows.
        int dataChanged, inserted, removed, resets;
    };
    // Each case starts from 100 entries. Removing a row takes two signals, one for the rows that
    // move up and one for the row that goes at the end. Dropping the title row is a reset because
    // the header row turns into a body row.
    const Case cases[] = {
        {"grow by many", [](MemoryGrid& g) { g.setRowCount(5000); }, 0, 1, 0, 0},
        {"shrink by many", [](MemoryGrid& g) { g.setRowCount(3); }, 0, 0, 1, 0},
        {"permute",
         [](MemoryGrid& g) {
             // Reverses grid rows 1 to 4 and leaves the others in place.
             g.permuteRows(1, {3, 2, 1, 0});
         },
         1, 0, 0, 0},
        {"remove shifting", [](MemoryGrid& g) { g.removeRowShifting(2); }, 1, 0, 1, 0},
        {"replace entries", [](MemoryGrid& g) { g.replaceEntryRows(entries(300)); }, 0, 0, 0, 1},
        {"drop title row", [](MemoryGrid& g) { g.setRowCount(1); }, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryGrid grid;
        // Filled before the model and the spies exist, so this change is not counted.
        grid.replaceEntryRows(entries(100));
        StringGridModel model(grid);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        c.change(grid);
        EXPECT_EQ(data.count(), c.dataChanged);
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(removed.count(), c.removed);
        EXPECT_EQ(resets.count(), c.resets);
        // Growing to 5000 rows leaves 4999 in the model beside the fixed title row; dropping to
        // one row leaves 1 - 0 = 1.
        EXPECT_EQ(model.rowCount(), grid.rowCount() - grid.fixedRows());
    }
}

using StringGridView = StringGridWindow;

TEST_F(StringGridView, ShowsTitleRowAsHeaderAndStartsOnFirstEntry)
{
    grid().setCell(0, 0, "Web Address");
    grid().setCell(1, 0, "Remark");
    const QHeaderView* header = view->horizontalHeader();
    EXPECT_TRUE(header->isVisible());
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_EQ(header->height(), 18);
    EXPECT_EQ(header->sectionSize(0), 405);
    EXPECT_EQ(header->sectionSize(1), 191);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "Web Address");
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Remark");
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_EQ(view->rowHeight(0), 18);
    // indexOf takes column and row in the grid's terms, so row 1 is the first entry below the
    // title row.
    EXPECT_EQ(view->currentIndex(), indexOf(0, 1));
    EXPECT_TRUE(view->selectionModel()->isSelected(indexOf(0, 1)));

    // A click in the title row selects nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_EQ(grid().currentRow(), 1);
}

TEST_F(StringGridView, RowCountOfOneMakesTitleRowOrdinaryUntilFixedAgain)
{
    grid().setCell(0, 0, "Web Address");
    grid().setCell(1, 0, "Remark");
    // A width set by hand, to show that it survives the header being hidden and shown again.
    view->horizontalHeader()->resizeSection(0, 300);
    grid().setRowCount(1);
    EXPECT_FALSE(view->horizontalHeader()->isVisible());
    EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 300);
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->currentIndex(), indexOf(0, 0));

    grid().setRowCount(3);
    EXPECT_EQ(grid().fixedRows(), 0);
    EXPECT_FALSE(view->horizontalHeader()->isVisible());
    click(1, 1);
    click(1, 0);
    EXPECT_EQ(grid().currentCol(), 1);
    EXPECT_EQ(grid().currentRow(), 0);
    EXPECT_EQ(indexOf(1, 0).data().toString(), "Remark");

    // Row 0 is never saved, so it takes no edits.
    notes.clear();
    // Typing a letter and pressing F2 are two separate ways to start an edit, and row 0 has to
    // refuse both.
    QTest::keyClick(view, 'N');
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(grid().cell(1, 0), "Remark");
    EXPECT_TRUE(notes.empty());

    // The current cell is in row 0 at this point. Once that row is the header it cannot be
    // current, so the cell moves down to row 1 in the same column.
    grid().fixTitleRow();
    EXPECT_EQ(grid().fixedRows(), 1);
    EXPECT_TRUE(view->horizontalHeader()->isVisible());
    EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 300);
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(view->currentIndex(), indexOf(1, 1));
}

TEST_F(StringGridView, FollowsProgramMovesAndRowCountShrink)
{
    fill({"a", "b", "c", "d", "e"});
    grid().setCurrentCol(1);
    grid().setCurrentRow(5);
    EXPECT_EQ(view->currentIndex(), indexOf(1, 5));
    EXPECT_TRUE(view->selectionModel()->isSelected(indexOf(1, 5)));

    // Rows 0 to 2 remain, so the current row falls from 5 to the last one, 2. Removing row 2 then
    // brings it to 1 in the same way.
    grid().setRowCount(3);
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_EQ(view->currentIndex(), indexOf(1, 2));

    grid().removeRowShifting(2);
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(view->currentIndex(), indexOf(1, 1));

    // Replacing the entries resets the model, which clears a view's current index and selection,
    // so both have to be set again from the grid.
    grid().replaceEntryRows(entries(4));
    EXPECT_EQ(view->currentIndex(), indexOf(1, 1));
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(StringGridView, ScrollsProgramMovesIntoView)
{
    grid().replaceEntryRows(entries(2000));
    // At 18 pixels a row this one lies about 27000 pixels down, out of sight unless the view
    // scrolls. Being partly visible is enough for the check.
    grid().setCurrentRow(1500);
    EXPECT_EQ(view->currentIndex(), indexOf(0, 1500));
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(indexOf(0, 1500))));
}

TEST_F(StringGridView, UserMovesSetTheGridsCurrentCell)
{
    struct Case {
        const char* name;
        int col, row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A wantRow of -1 means the last row of the grid, which with four entries is row 4.
        int wantCol, wantRow;
    };
    const Case cases[] = {
        {"down", 0, 1, Qt::Key_Down, {}, 0, 2},
        {"up stops below the title row", 0, 1, Qt::Key_Up, {}, 0, 1},
        {"right", 0, 2, Qt::Key_Right, {}, 1, 2},
        {"tab to the next cell", 0, 2, Qt::Key_Tab, {}, 1, 2},
        {"tab wraps to the next row", 1, 2, Qt::Key_Tab, {}, 0, 3},
        {"shift+tab wraps to the previous row", 0, 3, Qt::Key_Backtab, Qt::ShiftModifier, 1, 2},
        {"page down", 0, 1, Qt::Key_PageDown, {}, 0, -1},
    };
    fill({"a", "b", "c", "d"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start cell is set by program each time, so a case does not depend on where the one
        // before it ended.
        grid().setCurrentCol(c.col);
        grid().setCurrentRow(c.row);
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(grid().currentCol(), c.wantCol);
        EXPECT_EQ(grid().currentRow(), c.wantRow < 0 ? grid().rowCount() - 1 : c.wantRow);
        EXPECT_EQ(view->currentIndex(), indexOf(grid().currentCol(), grid().currentRow()));
        // Moving by key, Tab included, must not open an editor in the cell it reaches.
        EXPECT_FALSE(view->isEditing());
    }
    click(1, 3);
    EXPECT_EQ(grid().currentCol(), 1);
    EXPECT_EQ(grid().currentRow(), 3);
    EXPECT_TRUE(notes.empty());
}

TEST_F(StringGridView, SelectionIsAlwaysTheCurrentCellAlone)
{
    fill({"a", "b", "c"});
    const auto selectionIsCurrent = [this] {
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        return selected.size() == 1 && selected.front() == view->currentIndex();
    };
    click(1, 2);
    EXPECT_TRUE(selectionIsCurrent());
    // Control and click on a selected cell would normally take it out of the selection and leave
    // nothing selected.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(indexOf(1, 2)).center());
    EXPECT_TRUE(selectionIsCurrent());
    // Shift and click would normally stretch the selection from the current cell to this one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view->visualRect(indexOf(0, 3)).center());
    EXPECT_TRUE(selectionIsCurrent());
    // This point lies below the last row, where a click would normally clear the selection.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(20, view->viewport()->height() - 5));
    EXPECT_TRUE(selectionIsCurrent());
    // Control and Space is the keyboard way to toggle the current cell, so it must not empty the
    // selection either.
    QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(selectionIsCurrent());
    EXPECT_EQ(view->currentIndex(), indexOf(grid().currentCol(), grid().currentRow()));
}
