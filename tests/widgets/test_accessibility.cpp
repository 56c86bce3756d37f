// What assistive technology finds in the panels and the string grid, through Qt's accessibility
// interfaces as the screen reader's bridge queries them.
#include "support/AccessibleEvents.h"
#include "widgets/Panel.h"
#include "widgets/StringGridAccessible.h"
#include "widgets/support/StringGridWindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>

using havenlist::Panel;
using havenlist::StringGridAccessible;
using havenlist::test::accessible;
using havenlist::test::AccessibleEvents;
using havenlist::test::StringGridWindow;

namespace {

QString name(QAccessibleInterface* iface)
{
    // A missing interface becomes a text that fails the comparison, where a null pointer would
    // crash the run.
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

// Goes through three roles on a fresh panel each time: the role decides which actions are offered,
// while the name comes from the caption in all three.
TEST(PanelAccessible, RoleNameAndActionsFollowWhatThePanelIsFor)
{
    struct Case {
        const char* what;
        QAccessible::Role role;
        QStringList actions;
    };
    const Case cases[] = {
        {"plain panel", QAccessible::Pane, {}},
        {"panel button", QAccessible::Button, {QAccessibleActionInterface::pressAction()}},
        {"count indicator", QAccessible::StatusBar, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel panel;
        panel.setCaption(QStringLiteral("Add Web"));
        panel.setAccessibleRole(c.role);
        QAccessibleInterface* iface = accessible(&panel);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(name(iface), "Add Web");
        // Even the button role must not claim that the panel can take the keyboard focus.
        EXPECT_FALSE(iface->state().focusable);
        // The action interface is there for a plain panel too; it just lists no actions.
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_EQ(iface->actionInterface()->actionNames(), c.actions);
        EXPECT_TRUE(
            iface->actionInterface()->keyBindingsForAction(QStringLiteral("Press")).isEmpty());
    }
}

// The press must arrive as one mouseDown and one mouseUp, the signals a real click gives, without
// moving the focus from the line edit.
TEST(PanelAccessible, PressRunsTheClickHandlersOnceAndLeavesTheFocusAlone)
{
    QWidget window;
    auto* focusHolder = new QLineEdit(&window);
    auto* panel = new Panel(&window);
    panel->setAccessibleRole(QAccessible::Button);
    panel->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focusHolder->setFocus();
    QSignalSpy downs(panel, &Panel::mouseDown);
    QSignalSpy ups(panel, &Panel::mouseUp);

    // doAction only queues the press, so neither signal may be counted on until events are
    // processed.
    accessible(panel)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(ups.count(), 0) << "the press is queued, so a box it opens does not block the caller";
    QCoreApplication::processEvents();

    ASSERT_EQ(downs.count(), 1);
    ASSERT_EQ(ups.count(), 1);
    // The signal's first argument is the button; handlers that look at it must see a left click.
    EXPECT_EQ(ups.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_TRUE(focusHolder->hasFocus());

    // A disabled panel button, like a disabled button, offers no press.
    panel->setEnabled(false);
    EXPECT_TRUE(accessible(panel)->actionInterface()->actionNames().isEmpty());
}

// AccessibleEvents notes the name as it reads at the moment of each event, so an event sent before
// the new name is in place shows up here as the old name.
TEST(PanelAccessible, NameChangesReachAssistiveTechnologyWithTheNewName)
{
    AccessibleEvents events;
    Panel indicator;
    indicator.setAccessibleRole(QAccessible::StatusBar);
    indicator.setCaption(QStringLiteral("1"));
    // Without an accessible name the caption serves as the name, so setting it counts as a name
    // change.
    ASSERT_EQ(events.of(QAccessible::NameChanged, &indicator).size(), 1u);
    EXPECT_EQ(events.of(QAccessible::NameChanged, &indicator).back().nameThen, "1");

    // With a name of its own the caption is not read, so a new caption is not announced; the
    // new name is, once, and already in place when the event goes out.
    indicator.setAccessibleName(QStringLiteral("Webs: 1"));
    // Drops the events so far, including the one for the first accessible name, so the counts
    // below start from zero.
    events.notes.clear();
    indicator.setCaption(QStringLiteral("2"));
    EXPECT_TRUE(events.of(QAccessible::NameChanged, &indicator).empty());
    indicator.setAccessibleName(QStringLiteral("Webs: 2"));
    ASSERT_EQ(events.of(QAccessible::NameChanged, &indicator).size(), 1u);
    EXPECT_EQ(events.of(QAccessible::NameChanged, &indicator).back().nameThen, "Webs: 2");
}

using GridAccessible = StringGridWindow;

TEST_F(GridAccessible, TableNamesItsHeadersAndCellsWhereQtsFocusEventsPointTo)
{
    grid().setCell(0, 0, "Web Address");
    grid().setCell(1, 0, "Remark");
    fill({"one", "two", "three"});
    QAccessibleInterface* table = accessible(view);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(name(table), "Collection");
    EXPECT_EQ(table->tableInterface()->rowCount(), 3);
    EXPECT_EQ(table->tableInterface()->columnCount(), 2);
    // The children include the title row and a row header column: 3 entries + 1 title row = 4 rows
    // of 2 + 1 = 3 children, 12 in all.
    ASSERT_EQ(table->childCount(), 4 * 3);

    struct Expected {
        int child;
        QAccessible::Role role;
        const char* name;
    };
    // Children are numbered row by row with both headers counted, so a child is row * 3 + column.
    // Entry 3 starts at 3 * 3 = 9, and its remark, in column 2, is 9 + 2 = 11.
    const Expected expected[] = {
        {0, QAccessible::RowHeader, "Title row"},
        {1, QAccessible::ColumnHeader, "Web Address"},
        {2, QAccessible::ColumnHeader, "Remark"},
        {3, QAccessible::RowHeader, "Entry 1"},
        {4, QAccessible::Cell, "one"},
        {5, QAccessible::Cell, "one!"},
        {9, QAccessible::RowHeader, "Entry 3"},
        {11, QAccessible::Cell, "three!"},
    };
    // Parent, index and child have to agree in both directions, as a screen reader walks the tree
    // either way.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.child);
        QAccessibleInterface* child = table->child(e.child);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->role(), e.role);
        EXPECT_EQ(name(child), e.name);
        EXPECT_EQ(child->parent(), table);
        EXPECT_EQ(table->indexOfChild(child), e.child);
        EXPECT_EQ(table->child(e.child), child) << "the same interface each time";
    }
    // The numbering is the one Qt's table view uses in its focus events.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            // Model rows and columns leave out the headers, so both shift by one in the child
            // number: model cell (1, 0) is child 2 * 3 + 1 = 7.
            const QModelIndex index = view->model()->index(row, col);
            QAccessibleInterface* cell = table->tableInterface()->cellAt(row, col);
            EXPECT_EQ(table->child(StringGridAccessible::childIndexOf(index)), cell);
            QAccessibleTableCellInterface* asCell = cell->tableCellInterface();
            ASSERT_NE(asCell, nullptr);
            EXPECT_EQ(asCell->rowIndex(), row);
            EXPECT_EQ(asCell->columnIndex(), col);
            EXPECT_EQ(name(asCell->columnHeaderCells().value(0)),
                      col == 0 ? "Web Address" : "Remark");
            EXPECT_EQ(name(asCell->rowHeaderCells().value(0)),
                      QStringLiteral("Entry %1").arg(row + 1));
        }
    EXPECT_TRUE(table->child(1)->state().invisible == false);
    EXPECT_TRUE(table->child(3)->state().invisible) << "row headers are never on screen";
}

// Names are worked out when asked for, so after a removal the same position must read the entry
// that moved up into it.
TEST_F(GridAccessible, CellsReadWhatIsThereNowAfterRowsGo)
{
    fill({"one", "two", "three"});
    QAccessibleInterface* table = accessible(view);
    QAccessibleInterface* second = table->tableInterface()->cellAt(1, 0);
    EXPECT_EQ(name(second), "two");

    // Grid row 0 holds the titles, so this removes the entry "one". Two entries and the title row
    // remain: 3 * 3 = 9 children, numbered 0 to 8, and child 9 must be null.
    grid().removeRowShifting(1);
    EXPECT_EQ(table->childCount(), 3 * 3);
    EXPECT_EQ(name(table->tableInterface()->cellAt(0, 0)), "two");
    EXPECT_EQ(name(table->tableInterface()->cellAt(1, 0)), "three");
    EXPECT_EQ(name(table->child(3)), "Entry 1");
    EXPECT_EQ(table->child(3 * 3), nullptr);
}

TEST_F(GridAccessible, CurrentCellHasTheFocusOnlyWhileTheGridHasIt)
{
    fill({"one", "two"});
    // The grid counts the title row, the table interface does not: grid row 2 is the cell at (1,
    // 0).
    grid().setCurrentRow(2);
    QAccessibleInterface* table = accessible(view);
    QAccessibleInterface* current = table->tableInterface()->cellAt(1, 0);
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(table->tableInterface()->cellAt(0, 0)->state().focused);
    EXPECT_EQ(table->focusChild(), current);

    // The current cell stays current when the focus leaves the grid, but it must no longer be
    // reported as focused, nor may the table name a focused child.
    auto* other = new QLineEdit(&window);
    other->show();
    other->setFocus();
    EXPECT_FALSE(current->state().focused);
    EXPECT_EQ(table->focusChild(), nullptr);
}

// Opens and closes the editor on two cells, checking the tree while it is open and the events as
// it closes.
TEST_F(GridAccessible, EditorIsNamedAfterItsCellAndReachableThroughIt)
{
    grid().setCell(0, 0, "Web Address");
    grid().setCell(1, 0, "Remark");
    fill({"one", "two", "three"});
    struct Case {
        int col, row;
        const char* name;
    };
    // Columns and rows as the grid counts them, with row 0 for the titles, so the row is also the
    // entry number in the name.
    const Case cases[] = {{0, 1, "Web Address, entry 1"}, {1, 3, "Remark, entry 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid().setCurrentCol(c.col);
        grid().setCurrentRow(c.row);
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_NE(editor(), nullptr);
        QAccessibleInterface* table = accessible(view);
        // The editor appears below its cell as the only child, and only while it is open.
        QAccessibleInterface* cell =
            table->child(StringGridAccessible::childIndexOf(indexOf(c.col, c.row)));
        ASSERT_EQ(cell->childCount(), 1);
        QAccessibleInterface* edit = cell->child(0);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->object(), editor());
        EXPECT_EQ(edit->role(), QAccessible::EditableText);
        EXPECT_EQ(name(edit), c.name);
        EXPECT_EQ(cell->indexOfChild(edit), 0);
        EXPECT_EQ(table->focusChild(), edit);
        // Going up from the editor leads back to the table.
        QAccessibleInterface* up = edit->parent();
        // Other objects may stand between the editor and the table, so this climbs until it meets
        // the table or runs out of parents.
        while (up && up != table)
            up = up->parent();
        EXPECT_EQ(up, table);

        // Created only now, so it records what closing the editor causes and not the events from
        // opening it.
        AccessibleEvents events;
        QTest::keyClick(editor(), Qt::Key_Return);
        // Lets posted events run, so that the last focus event is really the last one.
        QCoreApplication::processEvents();
        EXPECT_EQ(cell->childCount(), 0);
        const auto focus = events.of(QAccessible::Focus, view);
        ASSERT_FALSE(focus.empty());
        // For the remark of entry 3 this is child 3 * 3 + 2 = 11.
        EXPECT_EQ(focus.back().child, StringGridAccessible::childIndexOf(indexOf(c.col, c.row)))
            << "the last focus event names the cell, not the whole table";
    }
}

// Checks two situations in turn: the focus is on another widget and must come back to the grid,
// then it is in the grid's own editor and must stay there.
TEST_F(GridAccessible, FocusCurrentCellTakesTheFocusBackButLeavesAnOpenEditor)
{
    fill({"one", "two"});
    auto* other = new QLineEdit(&window);
    other->show();
    other->setFocus();

    AccessibleEvents events;
    view->focusCurrentCell();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->hasFocus());
    const auto focus = events.of(QAccessible::Focus, view);
    ASSERT_FALSE(focus.empty());
    // The event has to carry the current cell's child number; one for the table alone would not
    // tell the user which entry is current.
    EXPECT_EQ(focus.back().child, StringGridAccessible::childIndexOf(view->currentIndex()));

    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    view->focusCurrentCell();
    // The editor is looked up again, since the call must neither close it nor take its focus.
    EXPECT_TRUE(editor() && editor()->hasFocus());
}
