#include "widgets/StringGrid.h"

#include "widgets/Accessibility.h"
#include "widgets/CellEditorDelegate.h"
#include "widgets/StringGridAccessible.h"
#include "widgets/StringGridModel.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace havenlist {

namespace {

constexpr int kRowHeight = 18;
const QColor kCellColour(128, 128, 255);
const QColor kTitleColour(0, 255, 255);

// The title row: each title on aqua, lined right and below. Painted here rather than through a
// style sheet, whose style costs the window's first appearance several milliseconds.
class TitleRow final : public QHeaderView {
public:
    explicit TitleRow(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, kTitleColour);
        painter->setPen(QColor(128, 128, 128));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, -1, -1), Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(logicalIndex, orientation()).toString());
        painter->restore();
    }

    // The row's height is fixed and its widths are set: Qt would load a bold face to measure
    // titles for a size that nothing uses.
    QSize sectionSizeFromContents(int) const override { return {defaultSectionSize(), height()}; }
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : StringGrid(*new MemoryGrid, parent, true) {}

StringGrid::StringGrid(MemoryGrid& grid, QWidget* parent) : StringGrid(grid, parent, false) {}

StringGrid::StringGrid(MemoryGrid& grid, QWidget* parent, bool owned)
    : QTableView(parent), ownGrid_(owned ? &grid : nullptr), grid_(grid)
{
    installAccessibility();
    setAccessibleName(QStringLiteral("Collection"));
    setHorizontalHeader(new TitleRow(this));
    // Hidden before the model comes, so that Qt does not measure its numbers in a bold face that
    // the window never shows.
    verticalHeader()->hide();
    model_ = new StringGridModel(grid_, this);
    delegate_ = new CellEditorDelegate(this);
    setItemDelegate(delegate_);
    setModel(model_);
    setUpLook();

    connect(model_, &StringGridModel::gridCurrentChanged, this, &StringGrid::followGridCurrent);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &StringGrid::beforeReset);
    // Connected after the view, its headers and its selection model have theirs, so it runs
    // once they have cleared the current cell and the column widths.
    connect(model_, &QAbstractItemModel::modelReset, this, &StringGrid::afterReset);
    connect(delegate_, &CellEditorDelegate::editorCreated, this, &StringGrid::adoptEditor);
    followGridCurrent(grid_.currentCol(), grid_.currentRow());
}

StringGrid::~StringGrid()
{
    // The model stops observing the grid before the grid goes; an open editor closes silently.
    editor_ = nullptr;
    delete model_;
}

void StringGrid::setUpLook()
{
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    // Clicks on the current cell are handled here: Qt would wait for the double-click interval.
    setEditTriggers(AnyKeyPressed | EditKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, kCellColour);
    setPalette(colours);

    // Fixed, uniform rows keep a grid of a million rows as quick as a small one.
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* title = horizontalHeader();
    title->setSectionsClickable(false);
    title->setHighlightSections(false);
    title->setSectionsMovable(false);
    title->setStretchLastSection(false);
    title->setMinimumSectionSize(1);
    title->setSectionResizeMode(QHeaderView::Interactive);
    title->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setFixedHeight(kRowHeight);
    for (int col = 0; col < model_->columnCount(); ++col)
        title->resizeSection(col, columnWidths_[col]);
}

void StringGrid::followGridCurrent(int col, int row)
{
    const QModelIndex index = model_->indexForCell(col, row);
    if (!index.isValid())
        return;
    if (index != currentIndex()) {
        const QScopedValueRollback following(followingGrid_, true);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    scrollTo(index);
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A press that dragged the current cell elsewhere is no click on the current cell.
    pressOnCurrent_ = false;
    if (!followingGrid_ && !model_->isChanging() && current.isValid())
        grid_.setCurrentCell(current.column(), model_->gridRow(current.row()));
}

void StringGrid::beforeReset()
{
    finishEditing(false);
    for (int col = 0; col < model_->columnCount(); ++col)
        columnWidths_[col] = horizontalHeader()->sectionSize(col);
}

void StringGrid::afterReset()
{
    // Once the title row stops being fixed, row 0 is an ordinary row for the rest of the run.
    horizontalHeader()->setVisible(grid_.fixedRows() > 0);
    for (int col = 0; col < model_->columnCount(); ++col)
        horizontalHeader()->resizeSection(col, columnWidths_[col]);
    followGridCurrent(grid_.currentCol(), grid_.currentRow());
}

void StringGrid::adoptEditor(QLineEdit* editor, const QModelIndex& index)
{
    editor_ = editor;
    editIndex_ = index;
    // Decided as the editor opens: a cell that grows past the bound while edited stays editable.
    const bool tooLong = model_->isTooLongToEdit(index);
    editor->setReadOnly(tooLong);
    model_->setStartOnlyEdit(tooLong ? index : QModelIndex());
    // Read out as the cell it edits: "Web Address, entry 3".
    editor->setAccessibleName(StringGridModel::columnTitle(index.column()) +
                              QStringLiteral(", entry ") +
                              QString::number(model_->gridRow(index.row())));
    connect(editor, &QLineEdit::textEdited, this, &StringGrid::editorTextEdited);
}

void StringGrid::editorTextEdited(const QString& text)
{
    if (!editor_ || sender() != editor_)
        return;
    commitData(editor_);
    emit setEditText(editIndex_.column(), model_->gridRow(editIndex_.row()), text);
}

void StringGrid::commitData(QWidget* editor)
{
    // A read-only editor holds only the start of its cell: nothing to store.
    const auto* line = qobject_cast<QLineEdit*>(editor);
    if (!model_->isChanging() && !(line && line->isReadOnly()))
        QTableView::commitData(editor);
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor != editor_) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    finishEditing(!model_->isChanging());
    // Tab in the editor moves to the next cell without opening an editor there.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = moveCursor(
            hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
    }
}

void StringGrid::finishEditing(bool store)
{
    const QPointer<QLineEdit> editor = editor_;
    if (!editor)
        return;
    if (store)
        commitData(editor);
    const int col = editIndex_.column();
    const int row = model_->gridRow(editIndex_.row());
    const QString text = editor->text();
    const bool edited = !editor->isReadOnly();
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    model_->setStartOnlyEdit({});
    if (edited)
        emit setEditText(col, row, text);
}

void StringGrid::setReadOnly(bool readOnly)
{
    if (readOnly)
        finishEditing(true);
    model_->setReadOnly(readOnly);
}

void StringGrid::focusCurrentCell()
{
    const QWidget* focused = QApplication::focusWidget();
    if (focused == this || (editor_ && focused == editor_))
        return;
    setFocus(Qt::OtherFocusReason);
    // A box of the program's own has just closed and left no window active.
    if (!QApplication::activeWindow() && window()->isVisible())
        window()->activateWindow();
}

void StringGrid::announceCurrentCell()
{
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(StringGridAccessible::childIndexOf(current));
    QAccessible::updateAccessibility(&event);
}

void StringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Qt tells of the focus on the whole table once this returns; the user is on the current
    // cell, so that is told last.
    QMetaObject::invokeMethod(this, &StringGrid::announceCurrentCell, Qt::QueuedConnection);
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    // The window's menu shortcuts; without a window to take them they do nothing here either.
    if (CellEditorDelegate::isWindowShortcut(*event)) {
        event->ignore();
        return;
    }
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            edit(current, AllEditTriggers, nullptr);
        event->accept();
        return;
    case Qt::Key_Backspace:
        // Opens the editor and lets it have the key: the selected text is deleted.
        if (current.isValid())
            edit(current, AnyKeyPressed, event);
        event->accept();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !text.front().isPrint() && event->key() != Qt::Key_Tab &&
        event->key() != Qt::Key_Backtab) {
        // A control character opens no editor.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    pressOnCurrent_ = event->button() == Qt::LeftButton && pressed.isValid() &&
                      pressed == currentIndex() && !isEditing();
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex released = indexAt(event->position().toPoint());
    if (pressOnCurrent_ && event->button() == Qt::LeftButton && released == currentIndex() &&
        !isEditing())
        edit(released, AllEditTriggers, nullptr);
    pressOnCurrent_ = false;
}

QItemSelectionModel::SelectionFlags StringGrid::selectionCommand(const QModelIndex& index,
                                                                 const QEvent*) const
{
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

void StringGrid::keyboardSearch(const QString&)
{
    // A string grid has no type-ahead search; Qt's would walk every row.
}

} // namespace havenlist
