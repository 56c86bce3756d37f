/*
 * Overrides the ways text enters a QLineEdit so that each passes through firstLineOf() first.
 * Pasting by key, menu or middle button ends in pasteFirstLine(), which inserts the text itself.
 * Drops and input method commits are instead rebuilt as a new event with the shortened text and
 * handed to the base class, and the outcome is copied back to the original event.
 */
#include "widgets/OneLineEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace havenlist {

QString firstLineOf(const QString& text)
{
    // With no line break the search ends at cend() and the whole text is kept: "ab\r\ncd" gives
    // "ab", "ab" stays "ab", and "\nab" gives an empty string.
    const auto lineBreak =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    QString kept = text.left(lineBreak - text.cbegin());
    kept.remove(QChar(u'\x1a'));
    return kept;
}

void pasteFirstLine(QLineEdit& editor, QClipboard::Mode mode)
{
    // Needed because insert() changes the text even of a read-only editor.
    if (editor.isReadOnly())
        return;
    // insert() replaces the selection or inserts at the cursor, as one undo step.
    editor.insert(firstLineOf(QGuiApplication::clipboard()->text(mode)));
}

void OneLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // On X, Ctrl+Shift+Insert pastes the selection, as QLineEdit does.
        const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                               event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        pasteFirstLine(*this, selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void OneLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !isReadOnly()) {
        // The press has put the cursor under the pointer; the X selection goes in there.
        deselect();
        // With nothing selected any more, insert() adds the text without replacing any.
        pasteFirstLine(*this, QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void OneLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        // Qt names the action from 6.5 on; before, its text tells it, "\tCtrl+V" added or not.
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            // Drops QLineEdit's own paste slot; otherwise one click would paste twice, once
            // unshortened.
            action->disconnect(this);
            connect(action, &QAction::triggered, this, [this] { pasteFirstLine(*this); });
        }
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OneLineEdit::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Lives on the stack, which is enough because the base class handles the drop before
    // returning.
    QMimeData kept;
    kept.setText(firstLineOf(event->mimeData()->text()));
    QDropEvent drop(event->position(), event->possibleActions(), &kept, event->buttons(),
                    event->modifiers(), event->type());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    // The drag's source learns the result from the original event, not from the copy.
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void OneLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString kept = firstLineOf(event->commitString());
    // firstLineOf() only removes characters, so an equal size means an unchanged text and the
    // original event can go on.
    if (kept.size() == event->commitString().size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cleaned(event->preeditString(), event->attributes());
    cleaned.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&cleaned);
    event->setAccepted(cleaned.isAccepted());
}

} // namespace havenlist
