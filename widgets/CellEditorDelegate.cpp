#include "widgets/CellEditorDelegate.h"

#include "widgets/OneLineEdit.h"

#include <QKeyEvent>

#include <limits>

namespace havenlist {

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
    auto* editor = new OneLineEdit(parent);
    editor->setFrame(false);
    // A cell has no length limit; QLineEdit's default would cut long texts on the next store.
    editor->setMaxLength(std::numeric_limits<int>::max());
    emit editorCreated(editor, index);
    return editor;
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line->text() == text)
        return;
    line->setText(text);
}

bool CellEditorDelegate::isWindowShortcut(const QKeyEvent& event)
{
    if (event.modifiers() != Qt::ControlModifier)
        return false;
    const int key = event.key();
    return key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_D;
}

bool CellEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (event->type() == QEvent::ShortcutOverride) {
            if (isWindowShortcut(key)) {
                // Not accepting the override lets the window's shortcut run.
                event->ignore();
                return true;
            }
        } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            // Closed at once, not queued as the base class does, so the edit notification of
            // the closing comes before the next key is handled.
            emit closeEditor(editor, NoHint);
            return true;
        } else if (key.key() == Qt::Key_Escape) {
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace havenlist
