/*
 * Drives the main window through its command handlers and through synthetic key and mouse events,
 * then reads back the grid, the count, the Modified flag and the clipboard. The fixture supplies
 * the window, list loading and dialogs that record what they would have shown. Grid cells are
 * addressed column first, and row 0 holds the titles, so entry n of a loaded list sits in row n.
 * The deletion cases run one test body over a table of lists before and after.
 */
#include "app/support/MainWindowFixture.h"

#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

class MainWindow : public MainWindowFixture {
protected:
    // Opens the cell editor on the current cell with F2.
    QLineEdit* openEditor()
    {
        // The editor is found through the application's focus, not through the grid. The result is
        // null when the focused widget is no line edit, so callers assert on it before typing.
        form->WebGrid1->setFocus();
        QTest::keyClick(form->WebGrid1, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
};

TEST_F(MainWindow, StartsWithTitleRowOneEmptyEntryAndSavedState)
{
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
    EXPECT_EQ(grid().cell(0, 0), "Web Address");
    EXPECT_EQ(grid().cell(1, 0), "Remark");
    // A new list holds one blank entry rather than none, which is why the count is 1 and the
    // current row is 1, just below the titles.
    EXPECT_EQ(entries(), (Entries{{"", ""}}));
    EXPECT_EQ(grid().currentCol(), 0);
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(countText(), "1");
    // This is the indicator's colour in the saved state; after a change the tests expect
    // indicatorIsLime() instead.
    EXPECT_EQ(form->Panel5->color(), QColor(0, 128, 128));
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(form->WebCount, 1);
    EXPECT_EQ(form->CurFileName(), "Untitled");
    EXPECT_EQ(Form1, form.get());
}

TEST_F(MainWindow, MenuTreeHasTheCaptionsAndShortcuts)
{
    QStringList menus;
    // The action texts keep the ampersand that marks the access key, so the expected captions
    // carry it too.
    for (QAction* action : form->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Find", "&Help"}));
    EXPECT_EQ(form->SaveAs1->text(), "Save &As...");
    EXPECT_EQ(form->AddWeb1->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(form->DeleteWeb1->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(form->CopyWeb1->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(form->ToolButton4->toolTip(), "Print");
    EXPECT_EQ(form->Panel4->caption(), "Copy Web To ClipBoard");
    EXPECT_EQ(form->Panel5->toolTip(), "Webs");
}

TEST_F(MainWindow, ResizingGivesAllExtraRoomToTheGrid)
{
    const QRect panel = form->Panel5->geometry();
    const int gridHeight = form->WebGrid1->height();
    const int barHeight = form->Panel2->height();
    form->resize(form->width() + 200, form->height() + 150);
    // The layout reacts to the resize through events, so these must run before the new heights are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(form->WebGrid1->height(), gridHeight + 150);
    EXPECT_EQ(form->Panel2->height(), barHeight);
    EXPECT_EQ(form->ToolBar1->height(), 24);
    // The geometry is relative to the parent, so equality means that the panel neither moved nor
    // grew.
    EXPECT_EQ(form->Panel5->geometry(), panel);
}

TEST_F(MainWindow, AddWebAppendsAnEmptyEntryAndKeepsTheCurrentCell)
{
    load({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    // The new entry lands in row 6, far from row 1, so a current cell that followed it would be
    // noticed.
    grid().setCurrentRow(1);
    form->AddWeb1Click();
    EXPECT_EQ(entries().size(), 6u);
    EXPECT_EQ(entries().back(), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(countText(), "6");
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(indicatorIsLime());
}

// The rows are grid rows and count the titles as row 0. The name becomes part of the test's name,
// so it must be unique and made of letters, digits and underscores. The count is text because it
// is compared with the shown count and converted for WebCount.
struct DeleteCase {
    const char* name;
    Entries before;
    int currentRow;
    int currentCol;
    Entries after;
    int rowAfter;
    const char* count;
};

class DeleteWeb : public MainWindow, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteWeb, RemovesTheCurrentEntry)
{
    const DeleteCase& c = GetParam();
    load(c.before);
    // The struct lists the row first, but setCurrentCell takes the column first.
    grid().setCurrentCell(c.currentCol, c.currentRow);
    form->DeleteWeb1Click();
    EXPECT_EQ(entries(), c.after);
    EXPECT_EQ(grid().currentRow(), c.rowAfter);
    EXPECT_EQ(grid().currentCol(), c.currentCol);
    EXPECT_EQ(countText(), c.count);
    EXPECT_EQ(form->WebCount, QString(c.count).toInt());
    // This holds for the single empty entry as well: the list is the same afterwards, yet it
    // counts as changed.
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(indicatorIsLime());
}

// Deleting row 1 of three leaves the current row at 1, now holding "b". Deleting row 3 leaves only
// rows 1 and 2, so the current row moves up to 2. A lone entry is blanked instead of removed,
// which keeps the count at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteWeb,
    ::testing::Values(DeleteCase{"single_entry_is_emptied", {{"w", "r"}}, 1, 0, {{"", ""}}, 1, "1"},
                      DeleteCase{"single_empty_entry_stays", {{"", ""}}, 1, 0, {{"", ""}}, 1, "1"},
                      DeleteCase{"first_of_three",
                                 {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                                 1,
                                 0,
                                 {{"b", "2"}, {"c", "3"}},
                                 1,
                                 "2"},
                      DeleteCase{"last_of_three_moves_current_up",
                                 {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                                 3,
                                 0,
                                 {{"a", "1"}, {"b", "2"}},
                                 2,
                                 "2"},
                      DeleteCase{"from_the_remark_column",
                                 {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                                 2,
                                 1,
                                 {{"a", "1"}, {"c", "3"}},
                                 2,
                                 "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, CopyWebTakesTheWebCellOfTheCurrentRowAndChangesNothing)
{
    load({{"http://a.example", "one"}, {"", "two"}});
    // The clipboard outlives a single window, so a known text is put there first to prove that the
    // command replaced it.
    QGuiApplication::clipboard()->setText("old");
    // The current cell is in the remark column, yet the address of that row must be copied.
    grid().setCurrentCell(1, 1);
    form->CopyWeb1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://a.example");
    // Row 2 has an empty address; copying it must overwrite the clipboard, not leave the earlier
    // address there.
    grid().setCurrentCell(0, 2);
    form->CopyWeb1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    EXPECT_FALSE(form->Modified);
}

TEST_F(MainWindow, OpeningAndClosingAnEditorWithoutTypingMarksChanged)
{
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(form->Modified);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(indicatorIsLime());
}

TEST_F(MainWindow, TypingIntoACellStoresTheTextAndMarksChanged)
{
    form->WebGrid1->setFocus();
    // The first key goes to the grid and opens the editor, which then has the focus and gets the
    // rest. The final "xyz" shows that the opening key is not lost.
    QTest::keyClicks(form->WebGrid1, "x");
    EXPECT_TRUE(form->Modified);
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClicks(editor, "yz");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid().cell(0, 1), "xyz");
}

TEST_F(MainWindow, ShortcutsRunTheirCommandsInsideAnOpenEditor)
{
    load({{"http://kept.example", "r"}});
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText("old");

    // A line edit has its own meaning for Ctrl+C and Ctrl+A, copy and select all; the window's
    // commands must win over both.
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://kept.example");
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->WebCount, 2);
    // The focus is looked up again because the earlier editor need not have it after an entry was
    // added. The current row is still the first, so the loaded entry goes and the new blank one
    // stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form->WebCount, 1);
    EXPECT_EQ(entries(), (Entries{{"", ""}}));
}

TEST_F(MainWindow, LeftPressOnAPanelLowersItAndItsReleaseAnywhereRunsTheCommand)
{
    QTest::mousePress(form->Panel3, Qt::LeftButton);
    EXPECT_TRUE(form->Panel3->isLowered());
    EXPECT_EQ(form->WebCount, 1);
    // The point is in the panel's own coordinates, so this release lies outside it, above and to
    // the left.
    QTest::mouseRelease(form->Panel3, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_FALSE(form->Panel3->isLowered());
    EXPECT_EQ(form->Panel3->bevelOuter(), Panel::Bevel::Raised);
    EXPECT_EQ(form->WebCount, 2);
}

TEST_F(MainWindow, RightReleaseOffThePanelLeavesItLoweredAndRunsNothing)
{
    QTest::mousePress(form->Panel3, Qt::RightButton);
    QTest::mouseRelease(form->Panel3, Qt::RightButton, {}, QPoint(-40, -40));
    EXPECT_TRUE(form->Panel3->isLowered());
    EXPECT_EQ(form->WebCount, 1);
    // Without a position the release falls on the panel's centre. It completes the command
    // although no new press came before it.
    QTest::mouseRelease(form->Panel3, Qt::RightButton);
    EXPECT_FALSE(form->Panel3->isLowered());
    EXPECT_EQ(form->WebCount, 2);
}

TEST_F(MainWindow, DoubleClickOnAPanelRunsTheCommandTwice)
{
    // A double click arrives as press, release, double click, release. Each of the two releases
    // adds an entry, so the count goes from 1 to 3.
    QTest::mousePress(form->Panel3, Qt::LeftButton);
    QTest::mouseRelease(form->Panel3, Qt::LeftButton);
    QTest::mouseDClick(form->Panel3, Qt::LeftButton);
    QTest::mouseRelease(form->Panel3, Qt::LeftButton);
    EXPECT_EQ(form->WebCount, 3);
}

TEST_F(MainWindow, PressingAPanelKeepsTheCellEditorOpen)
{
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "abc");
    QTest::mousePress(form->Panel4, Qt::LeftButton);
    QTest::mouseRelease(form->Panel4, Qt::LeftButton);
    EXPECT_TRUE(form->WebGrid1->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The copied text is what has been typed so far, even though the editor has not been closed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
}

TEST_F(MainWindow, PanelsAndTheCountIndicatorTellAssistiveTechnologyWhatTheyAre)
{
    auto text = [](QWidget* widget, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(widget)->text(kind);
    };
    EXPECT_EQ(text(form->Panel3, QAccessible::Name), "Add Web");
    EXPECT_EQ(text(form->Panel4, QAccessible::Name), "Copy Web To ClipBoard");
    // The name carries the count and the description carries the saved state, which is otherwise
    // told by colour alone.
    EXPECT_EQ(text(form->Panel5, QAccessible::Name), "Webs: 1");
    EXPECT_EQ(text(form->Panel5, QAccessible::Description), "Saved");
    form->AddWeb1Click();
    EXPECT_EQ(text(form->Panel5, QAccessible::Name), "Webs: 2");
    EXPECT_EQ(text(form->Panel5, QAccessible::Description), "Unsaved changes");
}

TEST_F(MainWindow, HelpShowsTheFixedMessage)
{
    form->Help2Click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The recorder notes the text as the command passes it, with "\n\r" between the sentences.
    EXPECT_EQ(dialogs.shown[0], QString("message: You Don`t Need Help !\n\rUse Your Brain M@n !"));
    EXPECT_FALSE(form->Modified);
}

} // namespace
