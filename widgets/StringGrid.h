#pragma once

#include "collection/MemoryGrid.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <memory>

namespace havenlist {

class CellEditorDelegate;
class StringGridModel;

// The collection grid: two columns of text cells, a fixed title row shown as the header, one
// current cell and an in-place cell editor. The program reads and writes cells, the row count
// and the current cell only through grid(); the view follows every change of it.
class StringGrid : public QTableView {
    Q_OBJECT

public:
    // A grid of its own.
    explicit StringGrid(QWidget* parent = nullptr);
    // A view of `grid`, which outlives it (a collection document's entries).
    explicit StringGrid(MemoryGrid& grid, QWidget* parent = nullptr);
    ~StringGrid() override;

    MemoryGrid& grid() { return grid_; }
    const MemoryGrid& grid() const { return grid_; }

    // A cell editor is open.
    bool isEditing() const { return editor_ != nullptr; }
    // The open cell editor and the cell it edits; null and invalid while none is open.
    QLineEdit* cellEditor() const { return editor_; }
    QModelIndex editedIndex() const { return editIndex_; }

    // While read-only, no cell editor opens; an open one closes first, its text stored and the
    // closing notified as when the user leaves the cell.
    void setReadOnly(bool readOnly);

    // Gives the keyboard focus back to the grid's current cell, unless the grid or its cell
    // editor has it already.
    void focusCurrentCell();
    // Tells assistive technology that the current cell has the focus, so its content is read
    // again (after the cells around it changed).
    void announceCurrentCell();

signals:
    // The edit notification: after every change of the editor's text, and once more when the
    // editor closes. The cell already holds the editor's text. Writes by the program never
    // raise it, nor does the read-only editor of a cell too long to edit.
    void setEditText(int col, int row, const QString& value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    // The selection is the current cell alone, whatever keys are held.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

protected slots:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    StringGrid(MemoryGrid& grid, QWidget* parent, bool owned);
    void setUpLook();
    void followGridCurrent(int col, int row);
    void adoptEditor(QLineEdit* editor, const QModelIndex& index);
    void editorTextEdited(const QString& text);
    // Closes the open editor and raises the closing notification. `store` is false while the
    // grid is in the middle of a structural change; the cell already holds the editor's text.
    void finishEditing(bool store);
    void beforeReset();
    void afterReset();

    std::unique_ptr<MemoryGrid> ownGrid_; // when no grid was given
    MemoryGrid& grid_;
    StringGridModel* model_ = nullptr;
    CellEditorDelegate* delegate_ = nullptr;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool followingGrid_ = false;
    bool pressOnCurrent_ = false;
    int columnWidths_[2] = {405, 191};
};

} // namespace havenlist
