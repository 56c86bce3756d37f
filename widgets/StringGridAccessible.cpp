/*
 * Presents a StringGrid to assistive technology as a table whose corner, headers and cells are
 * small interfaces made on demand. A child number reaches child(), which splits it into row and
 * column, then reuses the interface recorded in children_ or makes and registers a new one. Parts
 * reach the table by asking Qt for the grid's interface, and work out their own number with the
 * same arithmetic, so both directions must agree. Qt's cache holds the interfaces; children_ keeps
 * only their ids, which are dropped on structural model changes and on destruction.
 */
#include "widgets/StringGridAccessible.h"

#include "widgets/StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

namespace havenlist {

namespace {

// The corner and the title row sit before the entries; the row headers before each row's cells.
constexpr int kHeaderRows = 1;
constexpr int kHeaderColumns = 1;

// The stride of the child numbering: with two columns a row takes three numbers, its header and
// two cells. Both the split in child() and the sums in childIndexOf() and the headers'
// childIndex() rest on it.
int childrenPerRow(const QAbstractItemModel* model)
{
    return model->columnCount() + kHeaderColumns;
}

// A child of the grid's interface: knows where among the grid's children it stands.
class GridPart : public QAccessibleInterface {
public:
    explicit GridPart(StringGrid* grid) : grid_(grid) {}

    // Must be the inverse of StringGridAccessible::child(): asking the table for this number has
    // to lead back to the same position.
    virtual int childIndex() const = 0;

    // No QObject stands behind a part, so Qt cannot find it by object; the table finds it again
    // through the id it recorded.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Looked up at each call instead of stored, and null once the grid is destroyed, because
        // the QPointer clears itself.
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QPointer<StringGrid> grid_;
};

// A title-row header (section is the column), an entry's row header (section is the model row),
// or the corner, which heads the title row (section -1).
class HeaderAccessible final : public GridPart {
public:
    HeaderAccessible(StringGrid* grid, Qt::Orientation orientation, int section)
        : GridPart(grid), orientation_(orientation), section_(section)
    {
    }

    int childIndex() const override
    {
        if (section_ < 0)
            return 0;
        if (orientation_ == Qt::Horizontal)
            return section_ + kHeaderColumns;
        // With two columns, the header of model row 1 is child (1 + 1) * 3 = 6, just before that
        // row's cells 7 and 8. Reads the grid unchecked, so isValid() has to hold first.
        return (section_ + kHeaderRows) * childrenPerRow(grid_->model());
    }

    bool isValid() const override
    {
        if (!grid_)
            return false;
        const QAbstractItemModel* model = grid_->model();
        const int sections =
            orientation_ == Qt::Horizontal ? model->columnCount() : model->rowCount();
        // The corner's -1 is below any count, so it stays valid as long as the grid lives, even
        // over an empty model.
        return section_ < sections;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QAccessible::Role role() const override
    {
        // The corner is made with horizontal orientation, so the section has to be tested too for
        // it to come out as a row header.
        return orientation_ == Qt::Horizontal && section_ >= 0 ? QAccessible::ColumnHeader
                                                               : QAccessible::RowHeader;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !grid_)
            return {};
        if (section_ < 0)
            return QStringLiteral("Title row");
        const QAbstractItemModel* model = grid_->model();
        // The accessible text wins over the displayed one. StringGridModel gives it for rows only
        // ("Entry 1" for section 0 under one fixed row), so column headers fall through to the
        // displayed title.
        const QString name =
            model->headerData(section_, orientation_, Qt::AccessibleTextRole).toString();
        return name.isEmpty() ? model->headerData(section_, orientation_).toString() : name;
    }

    QRect rect() const override
    {
        const QHeaderView* header = this->header();
        // A hidden header or the corner has no area on screen and gives an empty rectangle;
        // state() reports the same cases as invisible.
        if (!header || header->isHidden() || section_ < 0)
            return {};
        QRect section = header->rect();
        if (orientation_ == Qt::Horizontal) {
            // The position goes first: setLeft() keeps the right edge and so alters the width,
            // which setWidth() then puts right. The same holds for top and height below.
            section.setLeft(header->sectionViewportPosition(section_));
            section.setWidth(header->sectionSize(section_));
        } else {
            section.setTop(header->sectionViewportPosition(section_));
            section.setHeight(header->sectionSize(section_));
        }
        return section.translated(header->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QHeaderView* header = this->header();
        if (!header || header->isHidden() || section_ < 0)
            state.invisible = true;
        return state;
    }

private:
    QHeaderView* header() const
    {
        if (!grid_)
            return nullptr;
        return orientation_ == Qt::Horizontal ? grid_->horizontalHeader() : grid_->verticalHeader();
    }

    Qt::Orientation orientation_;
    int section_;
};

// One cell; while it is being edited, the cell editor is its only child.
class CellAccessible final : public GridPart, public QAccessibleTableCellInterface {
public:
    CellAccessible(StringGrid* grid, const QModelIndex& index) : GridPart(grid), index_(index) {}

    // Persistent, so it moves with its entry when rows are inserted or removed above and turns
    // invalid when the entry goes. child() compares it with the position asked for.
    const QPersistentModelIndex& index() const { return index_; }
    int childIndex() const override { return StringGridAccessible::childIndexOf(index_); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the conversion to void* because the table cell base lies at
        // another address within the object than the first base; a bare this would hand out the
        // wrong pointer.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isValid() const override { return grid_ && index_.isValid(); }
    int childCount() const override { return editor() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QLineEdit* editor = this->editor();
        // The editor's interface is Qt's own for that widget. It never enters children_, so
        // forgetChildren() leaves it alone.
        return index == 0 && editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Matched by the widget behind the interface, so any part without an object gives -1.
        return child && editor() && child->object() == editor() ? 0 : -1;
    }

    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
        case QAccessible::Value: {
            // StringGridModel has no accessible text for cells, so its display text is read: at
            // most the first 4096 UTF-16 units of a long cell.
            const QString text = index_.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? index_.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is relative to the viewport, so the viewport's origin is added, not the
        // grid's, which would be off by the header and frame.
        return grid_->visualRect(index_).translated(grid_->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Everything below needs a live grid and index, so a cell whose entry is gone reports only
        // that it is invalid.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // A cell scrolled out of view remains a child of the table and is merely marked as not
        // visible.
        if (!grid_->viewport()->rect().intersects(grid_->visualRect(index_)))
            state.invisible = state.offscreen = true;
        state.selectable = state.focusable = true;
        state.editable = (index_.flags() & Qt::ItemIsEditable) != 0;
        state.selected = grid_->selectionModel()->isSelected(index_);
        // Needs both the grid's own keyboard focus and the current index; focus inside the cell
        // editor is reported by focusChild() instead.
        state.focused = grid_->hasFocus() && grid_->currentIndex() == index_;
        return state;
    }

    bool isSelected() const override { return isValid() && state().selected; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return index_.column(); }
    int rowIndex() const override { return index_.row(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // Column headers follow the corner, so a cell in column 1 gets child 2 of the table.
        return headerAt(index_.column() + kHeaderColumns);
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        return headerAt((index_.row() + kHeaderRows) * childrenPerRow(index_.model()));
    }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QLineEdit* editor() const
    {
        // Only the cell under edit gets past this, so all others report no children.
        if (!grid_ || grid_->editedIndex() != index_)
            return nullptr;
        return grid_->cellEditor();
    }

    // Goes through the table's child() so that the header handed out is the registered, shared one
    // and not a second copy. Empty when the grid or the header is gone.
    QList<QAccessibleInterface*> headerAt(int childIndex) const
    {
        QAccessibleInterface* table = parent();
        QAccessibleInterface* header = table ? table->child(childIndex) : nullptr;
        if (!header)
            return {};
        return {header};
    }

    QPersistentModelIndex index_;
};

} // namespace

StringGridAccessible::StringGridAccessible(StringGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

StringGridAccessible::~StringGridAccessible()
{
    // The parts live in Qt's cache, not in this object, and would otherwise outlive the table.
    forgetChildren();
}

StringGrid* StringGridAccessible::grid() const
{
    return static_cast<StringGrid*>(widget());
}

int StringGridAccessible::childIndexOf(const QModelIndex& index)
{
    // The -1 is meant to be passed on: child() answers it with null, so callers need no check of
    // their own for an invalid index.
    if (!index.isValid())
        return -1;
    // With two columns, the cell at row 1, column 0 is child (1 + 1) * 3 + 0 + 1 = 7.
    return (index.row() + kHeaderRows) * childrenPerRow(index.model()) + index.column() +
           kHeaderColumns;
}

void StringGridAccessible::forgetChildren()
{
    // Ids are kept instead of pointers so that an interface already gone from Qt's cache looks up
    // as null and is skipped. Pointers handed out earlier are dangling after this.
    for (const QAccessible::Id id : std::as_const(children_))
        if (QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    children_.clear();
}

void* StringGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role StringGridAccessible::role() const
{
    return QAccessible::Table;
}

QString StringGridAccessible::text(QAccessible::Text kind) const
{
    // The grid's own name is returned even when empty, without the substitutes the base class
    // would look for.
    if (kind == QAccessible::Name)
        return grid()->accessibleName();
    if (kind == QAccessible::Description)
        return grid()->accessibleDescription();
    return QAccessibleWidget::text(kind);
}

int StringGridAccessible::childCount() const
{
    const QAbstractItemModel* model = grid()->model();
    // Five entries in two columns make (5 + 1) * 3 = 18 children; with no rows the corner and
    // column headers remain, 3 in all.
    return (model->rowCount() + kHeaderRows) * childrenPerRow(model);
}

QAccessibleInterface* StringGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const QAbstractItemModel* model = grid()->model();
    // Undoes childIndexOf(): with two columns, child 7 gives row 7 / 3 - 1 = 1 and column 7 % 3 -
    // 1 = 0. A row of -1 means the title row, a column of -1 a row header, both together the
    // corner.
    const int row = index / childrenPerRow(model) - kHeaderRows;
    const int col = index % childrenPerRow(model) - kHeaderColumns;

    if (const auto found = children_.constFind(index); found != children_.constEnd()) {
        QAccessibleInterface* known = QAccessible::accessibleInterface(*found);
        // A cell follows its entry when rows come or go; it is only reused where it still is.
        const auto* cell = dynamic_cast<const CellAccessible*>(known);
        // A header needs only to be valid, since its section follows from its child number while
        // the column count stands; modelChange() empties the map when the structure changes.
        if (known && known->isValid() &&
            (!cell || (cell->index().row() == row && cell->index().column() == col)))
            return known;
        if (known)
            QAccessible::deleteAccessibleInterface(*found);
        children_.erase(found);
    }

    QAccessibleInterface* made = nullptr;
    if (row < 0 && col < 0)
        made = new HeaderAccessible(grid(), Qt::Horizontal, -1);
    else if (row < 0)
        made = new HeaderAccessible(grid(), Qt::Horizontal, col);
    else if (col < 0)
        made = new HeaderAccessible(grid(), Qt::Vertical, row);
    else
        made = new CellAccessible(grid(), model->index(row, col));
    // Registering hands the interface to Qt's cache, and the id is what later finds or deletes it.
    // Repeated requests for a number thus get the same object until the map is cleared or the
    // entry is replaced.
    children_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int StringGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* part = dynamic_cast<const GridPart*>(child);
    // A null child or a foreign interface, such as the cell editor's, fails the cast, and a part
    // of another grid fails the parent test. Validity is tested before childIndex(), which relies
    // on it.
    if (!part || !part->isValid() || part->parent() != this)
        return -1;
    return part->childIndex();
}

QAccessibleInterface* StringGridAccessible::childAt(int x, int y) const
{
    // Takes screen coordinates, while indexAt() expects viewport ones. Only cells are looked up
    // here, not headers.
    const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = grid()->indexAt(point);
    if (!index.isValid())
        return nullptr;
    return child(childIndexOf(index));
}

QAccessibleInterface* StringGridAccessible::focusChild() const
{
    // The editor is asked first because focus may be in it and not in the grid itself.
    if (QLineEdit* editor = grid()->cellEditor(); editor && editor->hasFocus())
        return QAccessible::queryAccessibleInterface(editor);
    if (!grid()->hasFocus())
        return nullptr;
    // Without a current cell the index is invalid, its number is -1 and the result is null.
    return child(childIndexOf(grid()->currentIndex()));
}

QAccessibleInterface* StringGridAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface* StringGridAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface* StringGridAccessible::cellAt(int row, int column) const
{
    // A position outside StringGridModel gives an invalid index and so null.
    return child(childIndexOf(grid()->model()->index(row, column)));
}

int StringGridAccessible::selectedCellCount() const
{
    return static_cast<int>(grid()->selectionModel()->selectedIndexes().size());
}

QList<QAccessibleInterface*> StringGridAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
        if (QAccessibleInterface* cell = child(childIndexOf(index)))
            cells.append(cell);
    return cells;
}

int StringGridAccessible::columnCount() const
{
    return grid()->model()->columnCount();
}

QString StringGridAccessible::columnDescription(int column) const
{
    // Asks for the displayed title, which StringGridModel leaves empty when the grid has no fixed
    // row.
    return grid()->model()->headerData(column, Qt::Horizontal).toString();
}

int StringGridAccessible::rowCount() const
{
    return grid()->model()->rowCount();
}

QString StringGridAccessible::rowDescription(int row) const
{
    // The role matters: StringGridModel answers for vertical headers in this role alone.
    return grid()->model()->headerData(row, Qt::Vertical, Qt::AccessibleTextRole).toString();
}

// The selection is always the current cell alone: no whole row or column is ever selected.
int StringGridAccessible::selectedColumnCount() const
{
    return 0;
}

int StringGridAccessible::selectedRowCount() const
{
    return 0;
}

QList<int> StringGridAccessible::selectedColumns() const
{
    return {};
}

QList<int> StringGridAccessible::selectedRows() const
{
    return {};
}

bool StringGridAccessible::isColumnSelected(int) const
{
    return false;
}

bool StringGridAccessible::isRowSelected(int) const
{
    return false;
}

// False tells the caller that the request was refused; the selection is left as it was, as in the
// three methods after this one.
bool StringGridAccessible::selectRow(int)
{
    return false;
}

bool StringGridAccessible::selectColumn(int)
{
    return false;
}

bool StringGridAccessible::unselectRow(int)
{
    return false;
}

bool StringGridAccessible::unselectColumn(int)
{
    return false;
}

void StringGridAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Cells read their text when asked, so a change of data needs nothing; after rows come or
    // go, every child is made afresh where it is asked for.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetChildren();
}

} // namespace havenlist
