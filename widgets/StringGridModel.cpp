#include "widgets/StringGridModel.h"

#include "collection/MemoryGrid.h"

#include <string_view>

namespace havenlist {

namespace {

QString shown(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return shown(grid_.cell(index.column(), gridRow(index.row())));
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
