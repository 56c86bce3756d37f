/*
 * Sends key, mouse, clipboard and input-method events to a string grid in a test window and
 * compares three things: whether an editor is open, what the grid's cells hold, and which edit
 * notifications arrived. Keys meant for an open editor go to whichever widget has the focus. The
 * list of notifications grows during a test, so loops that check it clear it before each case.
 * fill() puts its texts in column 0 from row 1 down, so row 1 holds the first text.
 */
#include "widgets/StringGridModel.h"
#include "widgets/support/StringGridWindow.h"

#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>

#include <functional>

using havenlist::test::StringGridWindow;

namespace {

// Counts the key presses, the Control key's own left out, that reach a widget.
struct KeyPressCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // QTest presses Control as a key of its own before the letter, so without the second
        // condition each Ctrl+letter would count twice.
        count += event->type() == QEvent::KeyPress &&
                 static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control;
        // Returning false lets the event go on to the widget; the counter only watches.
        return false;
    }
};

// Asked again for each key, because opening an editor moves the focus from the view to the editor
// and closing it ends that.
QWidget* focused()
{
    return QApplication::focusWidget();
}

} // namespace

using CellEditor = StringGridWindow;

TEST_F(CellEditor, OpeningAndClosingWithoutTypingRaisesOneNotification)
{
    struct Case {
        const char* name;
        std::function<void(CellEditor&)> open;
        std::function<void(CellEditor&)> close;
        int wantCol, wantRow; // the current cell afterwards
    };
    const auto f2 = [](CellEditor&) { QTest::keyClick(focused(), Qt::Key_F2); };
    // Serves for opening and for closing: the key goes to the view in the first case and to the
    // open editor in the second.
    const auto enter = [](CellEditor&) { QTest::keyClick(focused(), Qt::Key_Return); };
    const Case cases[] = {
        {"F2, Enter", f2, enter, 0, 2},
        {"Enter, Enter", enter, enter, 0, 2},
        {"click, arrow down", [](CellEditor& t) { t.click(0, 2); },
         [](CellEditor&) { QTest::keyClick(focused(), Qt::Key_Down); }, 0, 3},
        {"F2, click elsewhere", f2, [](CellEditor& t) { t.click(1, 3); }, 1, 3},
        {"F2, Tab", f2, [](CellEditor&) { QTest::keyClick(focused(), Qt::Key_Tab); }, 1, 2},
        {"F2, program moves", f2, [](CellEditor& t) { t.grid().setCurrentRow(3); }, 0, 3},
        {"F2, focus leaves", f2,
         [](CellEditor& t) {
             // The window owns the new field; taking the focus from the cell editor is what closes
             // it here.
             auto* other = new QLineEdit(&t.window);
             other->show();
             other->setFocus();
         },
         0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"one", "two", "three"});
        grid().setCurrentCol(0);
        // The cell is made current before the case opens it, so the click case lands on the
        // current cell, where a click opens the editor.
        grid().setCurrentRow(2);
        view->setFocus();
        notes.clear();
        c.open(*this);
        ASSERT_TRUE(view->isEditing());
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), "two");
        // The whole text is selected on opening, so a first typed or pasted text replaces the cell
        // instead of adding to it.
        EXPECT_EQ(editor()->selectedText(), "two");
        EXPECT_TRUE(notes.empty());
        c.close(*this);
        EXPECT_FALSE(view->isEditing());
        ASSERT_EQ(notes.size(), 1u);
        // The notification names the cell that was edited, not the one the closing moved to: "F2,
        // click elsewhere" reports column 0, row 2 while the current cell becomes column 1, row 3.
        EXPECT_EQ(notes[0].col, 0);
        EXPECT_EQ(notes[0].row, 2);
        EXPECT_EQ(notes[0].value, "two");
        EXPECT_EQ(grid().cell(0, 2), "two");
        EXPECT_EQ(grid().currentCol(), c.wantCol);
        EXPECT_EQ(grid().currentRow(), c.wantRow);
        EXPECT_FALSE(view->isEditing());
    }
}

TEST_F(CellEditor, EveryTextChangeRaisesOneNotificationWithTheCellUpdated)
{
    fill({"old"});
    // A letter typed on the grid opens the editor and replaces "old", so the first notification
    // already carries "x".
    QTest::keyClicks(view, "x");
    ASSERT_TRUE(view->isEditing());
    QTest::keyClicks(focused(), "yz");
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier); // undo
    QTest::keyClick(focused(), Qt::Key_Return);
    // Five changes and the closing: x, y and z typed, Backspace back to "xy", undo to "xyz", then
    // Enter repeating "xyz".
    const std::vector<std::string> want = {"x", "xy", "xyz", "xy", "xyz", "xyz"};
    ASSERT_EQ(notes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Both the cell as seen at the notification and the value passed must match, so the grid
        // has to be written before the notification goes out.
        EXPECT_EQ(notes[i].cellThen, want[i]) << i;
        EXPECT_EQ(notes[i].value.toStdString(), want[i]) << i;
        EXPECT_EQ(notes[i].row, 1);
    }
    EXPECT_EQ(grid().cell(0, 1), "xyz");
    // fill() gave the neighbour in column 1 the same text with a "!"; editing column 0 must leave
    // it alone.
    EXPECT_EQ(grid().cell(1, 1), "old!");
}

TEST_F(CellEditor, BackspaceOpensTheEditorEmptyingTheCell)
{
    fill({"text"});
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(grid().cell(0, 1), "");
    // The editor is still open, so this one notification comes from the emptying and not from a
    // closing.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value, "");
}

TEST_F(CellEditor, PasteAndCutRaiseNotifications)
{
    fill({"abc"});
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClick(view, Qt::Key_F2);
    // Opening with F2 selected "abc", so the paste replaces it.
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid().cell(0, 1), "pasted");
    // Shift+Home selects from the cursor at the end of the pasted text back to its start, so the
    // cut takes all of it.
    QTest::keyClick(focused(), Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(focused(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid().cell(0, 1), "");
    // One for the paste and one for the cut; the editor has not closed yet.
    EXPECT_EQ(notes.size(), 2u);
}

TEST_F(CellEditor, ProgramWritesRaiseNothingAndShowInTheOpenEditor)
{
    fill({"a", "b", "c"});
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(view->isEditing());
    grid().setCell(0, 1, "written");
    EXPECT_EQ(editor()->text(), "written");
    // A write to the neighbouring column must not leak into the open editor.
    grid().setCell(1, 1, "other cell");
    EXPECT_EQ(editor()->text(), "written");
    // Reverses the three rows from row 1 on: "written", "b", "c" become "c", "b", "written". The
    // editor stays on row 1 and so shows "c".
    grid().permuteRows(1, {2, 1, 0});
    EXPECT_EQ(editor()->text(), "c");
    grid().setRowCount(5);
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(notes.empty());

    // Typing carries on from the written text.
    QTest::keyClick(focused(), Qt::Key_End);
    // End has dropped any selection, so "d" is added to "c" rather than replacing it.
    QTest::keyClicks(focused(), "d");
    EXPECT_EQ(grid().cell(0, 1), "cd");
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(CellEditor, EditorOnARemovedRowClosesWithItsNotification)
{
    fill({"a", "b", "c"});
    grid().setCurrentRow(3);
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(view->isEditing());
    // Leaves rows 0 and 1, so the edited row 3 goes. Its notification must still carry the old row
    // and text, and the current row falls back to 1, the last one left.
    grid().setRowCount(2);
    EXPECT_FALSE(view->isEditing());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].row, 3);
    EXPECT_EQ(notes[0].value, "c");
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(view->currentIndex(), indexOf(0, 1));
}

// The main window's Ctrl+A, Ctrl+C and Ctrl+D run also while a cell is edited.
TEST_F(CellEditor, WindowShortcutsPassTheGridAndTheEditor)
{
    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_C, Qt::Key_D};
    fill({"abc"});
    for (Qt::Key key : keys) {
        for (bool editing : {false, true}) {
            SCOPED_TRACE(QKeySequence(Qt::ControlModifier | key).toString().toStdString() +
                         (editing ? " editing" : " not editing"));
            // Made anew for each round, so a shortcut from an earlier round cannot answer for this
            // one or make it ambiguous.
            QAction action(&window);
            action.setShortcut(QKeySequence(Qt::ControlModifier | key));
            window.addAction(&action);
            int triggered = 0;
            QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
            view->setFocus();
            if (editing)
                QTest::keyClick(view, Qt::Key_F2);
            ASSERT_EQ(view->isEditing(), editing);
            // The key goes to the view or to the editor, depending on the round. The editor's
            // delegate ignores the shortcut override for these keys, which lets the window's
            // action run.
            QTest::keyClick(focused(), key, Qt::ControlModifier);
            EXPECT_EQ(triggered, 1);
            // Running the shortcut neither opens an editor nor closes the one that is open.
            EXPECT_EQ(view->isEditing(), editing);
            if (editing)
                QTest::keyClick(focused(), Qt::Key_Return);
            window.removeAction(&action);
        }
    }
    EXPECT_EQ(grid().cell(0, 1), "abc");

    // With no shortcut to take them, the grid passes them on to its window.
    KeyPressCounter reachedWindow;
    window.installEventFilter(&reachedWindow);
    for (Qt::Key key : keys)
        QTest::keyClick(view, key, Qt::ControlModifier);
    // One press for each letter, all actions being removed by now; a press that the grid kept for
    // itself would be missing from the count.
    EXPECT_EQ(reachedWindow.count, 3);
    EXPECT_FALSE(view->isEditing());
}

TEST_F(CellEditor, LineBreaksAndSubNeverEnterACellFromTheEditor)
{
    struct Case {
        const char* name;
        bool byInputMethod; // otherwise pasted
        QString inserted;
        std::string want;
    };
    // The literal with SUB is split because a "b" right after \x1a would be read as another hex
    // digit. That text is cut at its LF and then loses the SUB, which gives "ab". A lone CR leaves
    // nothing, and as it replaces the selected "old", the cell ends up empty.
    const Case cases[] = {
        {"pasted line pair", false, "abc\r\ndef", "abc"},
        {"pasted lines of another program", false, "http://a.example/\nhttp://b.example/\n",
         "http://a.example/"},
        {"pasted SUB and LF", false,
         "a\x1a"
         "b\nc",
         "ab"},
        {"pasted CR alone", false, "\r", ""},
        {"input method", true, "x\ry", "x"},
        {"input method LF", true, "x\ny", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill({"old"});
        notes.clear();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->isEditing());
        if (c.byInputMethod) {
            // Text committed by an input method arrives without a key press or the clipboard, so
            // it needs its own cases.
            QInputMethodEvent commit;
            commit.setCommitString(c.inserted);
            QApplication::sendEvent(focused(), &commit);
        } else {
            QGuiApplication::clipboard()->setText(c.inserted);
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(grid().cell(0, 1), c.want);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().cellThen, c.want);
        // Undo goes back to the text before, never to one holding the cut-off part.
        QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(focused(), Qt::Key_Return);
        const std::string after(grid().cell(0, 1));
        EXPECT_EQ(after.find_first_of("\r\n\x1a"), std::string::npos) << after;
    }
}

TEST_F(CellEditor, ADragFromTheCurrentCellToAnotherOpensNoEditor)
{
    fill({"a", "b", "c"});
    // The drag must start on the current cell, the one where a plain click would open the editor.
    ASSERT_EQ(grid().currentRow(), 1);
    const QPoint from = view->visualRect(indexOf(0, 1)).center();
    const QPoint to = view->visualRect(indexOf(0, 3)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), view->visualRect(indexOf(0, 2)).center());
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(grid().currentRow(), 3);
    EXPECT_FALSE(view->isEditing());
    // Moves the current cell from row 3 to row 2, so that the click below lands on the current
    // cell.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(notes.empty());
    // A click on the current cell still opens it.
    click(0, 2);
    EXPECT_TRUE(view->isEditing());
}

TEST_F(CellEditor, CellKeepsItsBytesWhenEditedWithoutChange)
{
    // Bytes that are not valid UTF-8 do not survive a trip through QString, so the cell must not
    // be rewritten from the editor's text. The NUL case passes its length, 3 + 1 + 6 = 10, as the
    // string would otherwise end at the NUL. 40000 characters exceed QLineEdit's default limit of
    // 32767.
    const std::string cases[] = {
        std::string("bad \xff\xfe utf-8 \xc3"),
        std::string("nul\0inside", 10),
        "written with a CR\r by the program",
        std::string(40000, 'w'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        grid().setCell(0, 1, bytes);
        notes.clear();
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->isEditing());
        QTest::keyClick(focused(), Qt::Key_Return);
        // Closing notifies even though nothing was changed.
        EXPECT_EQ(notes.size(), 1u);
        EXPECT_EQ(grid().cell(0, 1), bytes);
    }
}

// Up to the bound, the editor takes the whole cell; past it, the editor shows the start that the
// grid draws and takes no edit, and the cell keeps its whole text, unmarked as changed.
TEST_F(CellEditor, ACellTooLongToEditShowsItsStartReadOnlyAndStaysWhole)
{
    const std::size_t bound = havenlist::StringGridModel::kLongestEditedCell;
    // The longest editable length, one character more, and 16 MiB.
    const struct {
        std::string cell;
        bool editable;
    } cases[] = {
        {std::string(bound, 'e'), true},
        {std::string(bound + 1, 'r'), false},
        {std::string(16 << 20, 'm'), false},
    };
    QGuiApplication::clipboard()->setText("pasted");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.size());
        grid().setCell(0, 1, c.cell);
        notes.clear();
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(view->isEditing());
        EXPECT_EQ(editor()->isReadOnly(), !c.editable);
        EXPECT_EQ(editor()->text().size(),
                  c.editable ? static_cast<qsizetype>(c.cell.size()) : 4096);
        if (!c.editable) {
            // Typing, deleting and pasting are each tried, since read-only has to stop all three.
            QTest::keyClicks(focused(), "typed");
            QTest::keyClick(focused(), Qt::Key_Backspace);
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_FALSE(view->isEditing());
        // An editable cell gets its usual closing notification; a read-only one gets none, as it
        // cannot have changed.
        EXPECT_EQ(notes.size(), c.editable ? 1u : 0u);
        EXPECT_EQ(grid().cell(0, 1), c.cell);
    }
    // A key typed on the grid opens the editor too, and changes nothing either.
    QTest::keyClicks(view, "x");
    // The grid still holds the last case of the loop, the 16 MiB cell.
    EXPECT_EQ(grid().cell(0, 1), cases[2].cell);
    QTest::keyClick(focused(), Qt::Key_Return);
}
