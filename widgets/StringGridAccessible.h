#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QModelIndex;

namespace havenlist {

class StringGrid;

// The string grid as assistive technology sees it: a table named after the collection, its
// children laid out as Qt's item views number them in their focus events (the corner, then the
// title row's column headers, then each entry's row header and cells). Row headers read
// "Entry N"; the corner is the title row's header. The cell being edited holds the cell editor,
// so the editor is part of the tree.
class StringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit StringGridAccessible(StringGrid* grid);
    ~StringGridAccessible() override;

    // The child number of a cell, as in Qt's focus events for item views.
    static int childIndexOf(const QModelIndex& index);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    int columnCount() const override;
    QString columnDescription(int column) const override;
    int rowCount() const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    StringGrid* grid() const;
    void forgetChildren();

    // Child number to the id of the interface made for it.
    mutable QHash<int, QAccessible::Id> children_;
};

} // namespace havenlist
