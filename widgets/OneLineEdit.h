#pragma once

#include <QClipboard>
#include <QLineEdit>

namespace havenlist {

// Of text that comes from outside (the clipboard, a drop, an input method), what may go into a
// one-line field: what precedes its first CR or LF, without SUB characters. A collection file
// holds one cell per line, so a CR would split a cell and a SUB would end the file early; other
// programs end their copied lines with CR, LF or both.
QString firstLineOf(const QString& text);

// Pastes the clipboard's text by that rule: it replaces the editor's selection, or goes in at
// the cursor when nothing is selected. Text already in the editor is left as it is.
void pasteFirstLine(QLineEdit& editor, QClipboard::Mode mode = QClipboard::Clipboard);

// A QLineEdit that takes text from outside only by the rule above, whichever way it comes: the
// paste keys, the context menu's Paste, the middle button's paste of the X selection, a drop, or
// an input method's commit. The cell editor and the input box are both one.
class OneLineEdit final : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace havenlist
