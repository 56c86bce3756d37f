// Text pasted into the cell editor and into the input box: only its first line goes in, in
// place of the selection or at the cursor.
#include "widgets/InputBox.h"
#include "widgets/support/StringGridWindow.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <functional>
#include <memory>

using havenlist::InputBox;
using havenlist::test::StringGridWindow;

namespace {

// Lets one test body run against both kinds of text field, the grid's cell editor and the input
// box.
class Paste : public StringGridWindow {
protected:
    // The cell editor on a cell holding `old`, or the search box holding it, with the focus.
    QLineEdit* open(bool cell, const QString& old)
    {
        // The text goes into the first entry, grid row 1. F2 has to reach the grid, so the focus
        // is put back there first.
        if (cell) {
            fill({old.toStdString()});
            view->setFocus();
            QTest::keyClick(view, Qt::Key_F2);
            return editor();
        }
        box = std::make_unique<InputBox>(&window, "Searching Web", "Enter Searching String", old,
                                         255);
        box->show();
        // Keys and focus need an active window. If the box does not become active, the null result
        // stops the test at the caller's check.
        box->activateWindow();
        if (!QTest::qWaitForWindowActive(box.get()))
            return nullptr;
        return box->findChild<QLineEdit*>();
    }
    void TearDown() override
    {
        // The box has the fixture's window as its parent, so it goes first, while that window
        // still exists.
        box.reset();
        StringGridWindow::TearDown();
    }

    // Holds the box only while an input box case runs; a cell case leaves it empty.
    std::unique_ptr<InputBox> box;
};

TEST_F(Paste, FirstLineReplacesTheSelectionOrGoesInAtTheCursor)
{
    struct Case {
        const char* name;
        QString old;
        int start, length; // the selection; a length of 0 is the cursor alone
        QString clipboard;
        QString want;
    };
    // The old address is 19 characters long, so a selection from 0 with length 19 covers it whole.
    // A negative length selects to the left: from 5 with -3 in "abcdef" it covers "cde", and "Q"
    // in its place gives "abQf".
    const Case cases[] = {
        {"ends as the old text did", "http://old.example/", 0, 19,
         "My bookmark\nhttp://new.example/", "My bookmark"},
        {"whole old text again after a break", "http://old.example/", 0, 19,
         "x\nhttp://old.example/", "x"},
        {"at the end", "abc", 3, 0, "de\r\nf", "abcde"},
        {"at the start", "abc", 0, 0, "Z\rabc", "Zabc"},
        {"in the middle", "abc", 1, 0, "X\nY", "aXbc"},
        {"same as the text around it", "abab", 2, 0, "ab\nab", "ababab"},
        {"over part of the text", "abcdef", 2, 2, "Z\rW", "abZef"},
        {"selected from right to left", "abcdef", 5, -3, "Q\n", "abQf"},
        {"a break first inserts nothing", "keep", 2, 0, "\nlater", "keep"},
        {"a break first still replaces the selection", "keep", 0, 4, "\r\nlater", ""},
        {"LF before CR", "", 0, 0, "x\n\ry", "x"},
        {"SUB dropped", "", 0, 0,
         "a\x1a"
         "b\nc",
         "ab"},
        {"a break already in the text stays", "a\nb", 3, 0, "c\nd", "a\nbc"},
        {"one line goes in whole", "old", 0, 3, "new", "new"},
    };
    for (const bool cell : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cell ? "cell editor: " : "input box: ") + c.name);
            QLineEdit* edit = open(cell, c.old);
            ASSERT_NE(edit, nullptr);
            // The field must hold the old text unchanged, even with a line break in it, or the
            // positions below would mean something else.
            ASSERT_EQ(edit->text(), c.old);
            if (c.length == 0) {
                // Clears any selection the field opened with, which the paste would replace
                // instead of going in at the cursor.
                edit->deselect();
                edit->setCursorPosition(c.start);
            } else {
                edit->setSelection(c.start, c.length);
            }
            QGuiApplication::clipboard()->setText(c.clipboard);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), c.want);
            // The left end of the selection: with 5 and -3 it is 2.
            const int start = c.length < 0 ? c.start + c.length : c.start;
            // What was inserted is the wanted length less what was left of the old text. For
            // "abQf" that is 4 - (6 - 3) = 1, so the cursor belongs at 2 + 1 = 3, right behind the
            // "Q".
            const int inserted =
                static_cast<int>(c.want.size() - (c.old.size() - std::abs(c.length)));
            EXPECT_EQ(edit->cursorPosition(), start + inserted);
            EXPECT_FALSE(edit->hasSelectedText());
            if (cell) {
                // Return stores the text in the cell and closes the editor, so the check covers
                // what the grid keeps and the next case opens a new editor.
                QTest::keyClick(edit, Qt::Key_Return);
                EXPECT_EQ(QString::fromStdString(std::string(grid().cell(0, 1))), c.want);
            } else {
                // One undo step takes the box back to the text before the paste.
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
                // Replacing the selection and inserting the text must count as a single step, or
                // one undo would bring back only half.
                EXPECT_EQ(edit->text(), c.old);
                box.reset();
            }
        }
    }
}

// Every way text comes in from outside keeps only its first line.
TEST_F(Paste, EveryWayInKeepsTheFirstLine)
{
    // Each way brings the text to the field as its own kind of input. The functions return
    // nothing, which gtest's ASSERT macros require; a failed ASSERT leaves only the function, not
    // the test.
    struct Way {
        const char* name;
        std::function<void(QLineEdit*, const QString&)> bring;
    };
    // Builds a way from a shortcut: the text goes on the clipboard, then the first key combination
    // of the sequence is pressed with its modifiers.
    const auto byKeys = [](QKeySequence keys) {
        return [keys](QLineEdit* edit, const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(edit, static_cast<Qt::Key>(keys[0].key()), keys[0].keyboardModifiers());
        };
    };
    const Way ways[] = {
        {"Ctrl+V", byKeys(QKeySequence(Qt::ControlModifier | Qt::Key_V))},
        {"Shift+Insert", byKeys(QKeySequence(Qt::ShiftModifier | Qt::Key_Insert))},
        {"context menu",
         [](QLineEdit* edit, const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             QContextMenuEvent event(QContextMenuEvent::Keyboard, edit->rect().center(),
                                     edit->mapToGlobal(edit->rect().center()));
             QApplication::sendEvent(edit, &event);
             // The menu is open but does not block, so sendEvent has returned and the menu can be
             // found as the active popup.
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             const QList<QAction*> actions = menu->actions();
             // Compared by its beginning, because Qt may add the shortcut to the action's text,
             // and through tr so that a translated label matches too.
             const auto paste = std::find_if(actions.cbegin(), actions.cend(), [](QAction* a) {
                 return a->text().startsWith(QLineEdit::tr("&Paste"));
             });
             ASSERT_NE(paste, actions.cend());
             EXPECT_TRUE((*paste)->isEnabled());
             (*paste)->trigger();
             // Triggering an action from code does not close the menu, and an open popup would
             // catch the input of the next way.
             menu->close();
         }},
        {"drop",
         [](QLineEdit* edit, const QString& text) {
             QMimeData data;
             data.setText(text);
             // Near the right edge, behind the old text, so the drop goes in at its end like the
             // other ways.
             const QPointF at(edit->rect().right() - 2, edit->rect().center().y());
             // A drop follows an enter and a move, as in a real drag. All three events point to
             // `data`, which must outlive them.
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(edit, &enter);
             QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(edit, &move);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(edit, &drop);
             EXPECT_TRUE(drop.isAccepted());
         }},
        {"input method",
         [](QLineEdit* edit, const QString& text) {
             // An input method delivers finished text as a commit string, without key presses or
             // the clipboard.
             QInputMethodEvent commit;
             commit.setCommitString(text);
             QApplication::sendEvent(edit, &commit);
         }},
    };
    for (const bool cell : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(cell ? "cell editor: " : "input box: ") + way.name);
            QLineEdit* edit = open(cell, "http://old.example/");
            ASSERT_NE(edit, nullptr);
            // Puts the cursor at the end without selecting, so the text is added to the old
            // address and replaces nothing.
            edit->end(false);
            // The text is cut at the CR, so only "#top" is added and neither the LF nor the second
            // address may show.
            way.bring(edit, "#top\r\nhttp://new.example/#top");
            EXPECT_EQ(edit->text(), "http://old.example/#top");
            // Closes the field either way, so the next way starts again from the old address.
            if (cell)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                box.reset();
        }
    }
}

} // namespace
