#include "widgets/StringGridModel.h"

#include "collection/MemoryGrid.h"

#include <algorithm>
#include <string_view>

namespace havenlist {

namespace {

// The most of a cell that the grid paints and measures: more than the widest column shows on
// a line, and short enough to lay out at once. Laying out a cell of many megabytes whole took
// the window many seconds and many times the cell's size in memory at every paint.
constexpr qsizetype kShownLength = 4096;

QString shown(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The beginning of the cell's text, as much as the grid shows.
QString shownStart(std::string_view bytes)
{
    // A UTF-16 unit takes at most three bytes of UTF-8 (a byte that is not UTF-8 gives one), so
    // these bytes give the shown length in whole characters before any cut one.
    const auto taken = std::min(bytes.size(), static_cast<std::size_t>(3 * kShownLength + 3));
    QString text = shown(bytes.substr(0, taken));
    if (text.size() > kShownLength) {
        text.truncate(kShownLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

StringGridModel::StringGridModel(MemoryGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid)
{
    grid_.setObserver(this);
}

StringGridModel::~StringGridModel()
{
    grid_.setObserver(nullptr);
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.rowCount() - grid_.fixedRows();
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.colCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const std::string_view cell = grid_.cell(index.column(), gridRow(index.row()));
    // The editor takes the whole text, unless it only shows the start; the view draws the start.
    if (role == Qt::EditRole)
        return index == startOnlyEdit_ ? shownStart(cell) : shown(cell);
    if (role == Qt::DisplayRole)
        return shownStart(cell);
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are never shown; assistive technology reads them as the entry's number.
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole)
        return QStringLiteral("Entry ") + QString::number(gridRow(section));
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || grid_.fixedRows() == 0)
        return {};
    return shown(grid_.cell(section, 0));
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Row 0, shown as an ordinary row while the collection has no entry, is never saved: it takes
    // no edits.
    if (readOnly_ || gridRow(index.row()) == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = gridRow(index.row());
    const QString text = value.toString();
    if (text != shown(grid_.cell(index.column(), row))) {
        const QByteArray bytes = text.toUtf8();
        grid_.setCell(index.column(), row,
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    return true;
}

bool StringGridModel::isTooLongToEdit(const QModelIndex& index) const
{
    return index.isValid() &&
           grid_.cell(index.column(), gridRow(index.row())).size() > kLongestEditedCell;
}

QString StringGridModel::columnTitle(int col)
{
    return col == kWebColumn ? QStringLiteral("Web Address") : QStringLiteral("Remark");
}

int StringGridModel::gridRow(int modelRow) const
{
    return modelRow + grid_.fixedRows();
}

QModelIndex StringGridModel::indexForCell(int col, int gridRow) const
{
    return index(gridRow - grid_.fixedRows(), col);
}

void StringGridModel::cellsChanged(int firstRow, int lastRow)
{
    const int fixed = grid_.fixedRows();
    if (firstRow < fixed) {
        emit headerDataChanged(Qt::Horizontal, 0, grid_.colCount() - 1);
        firstRow = fixed;
    }
    if (firstRow <= lastRow)
        emit dataChanged(index(firstRow - fixed, 0), index(lastRow - fixed, grid_.colCount() - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

void StringGridModel::rowsAboutToBeInserted(int first, int last)
{
    changing_ = true;
    beginInsertRows({}, first - grid_.fixedRows(), last - grid_.fixedRows());
}

void StringGridModel::rowsInserted()
{
    endInsertRows();
    changing_ = false;
}

void StringGridModel::rowsAboutToBeRemoved(int first, int last)
{
    changing_ = true;
    beginRemoveRows({}, first - grid_.fixedRows(), last - grid_.fixedRows());
}

void StringGridModel::rowsRemoved()
{
    endRemoveRows();
    changing_ = false;
}

void StringGridModel::aboutToReset()
{
    changing_ = true;
    beginResetModel();
}

void StringGridModel::reset()
{
    endResetModel();
    changing_ = false;
}

void StringGridModel::currentCellChanged(int col, int row)
{
    emit gridCurrentChanged(col, row);
}

} // namespace havenlist
