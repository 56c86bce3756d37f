#pragma once

#include <QStyledItemDelegate>

class QKeyEvent;
class QLineEdit;

namespace havenlist {

// Makes and feeds the string grid's cell editor: a frameless one-line edit of unlimited length
// that takes only the first line of pasted text and keeps SUB out. Enter closes it; Escape does
// nothing; the main window's Ctrl+A, Ctrl+C and Ctrl+D reach the window's shortcuts instead of the
// editor.
class CellEditorDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Sets the text only when it differs: the editor's own edits come back this way after
    // every keystroke, and setting the same text again would move the cursor and drop undo.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    // The keys the main window keeps for its menu commands, also while a cell is edited.
    static bool isWindowShortcut(const QKeyEvent& event);

signals:
    // A new editor exists for the index; it is not shown or filled yet.
    void editorCreated(QLineEdit* editor, const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

} // namespace havenlist
