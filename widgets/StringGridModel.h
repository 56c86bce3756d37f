#pragma once

#include "collection/GridObserver.h"

#include <QAbstractTableModel>

#include <cstddef>

namespace havenlist {

class MemoryGrid;

// The Qt face of a MemoryGrid: the grid's non-fixed rows as a two-column table, and its title
// row (while fixed) as the horizontal header. Cells are bytes shown as UTF-8; the view draws the
// start of a long one (its first 4096 characters), the editor all of it up to a bound. It follows
// the grid as its observer, so every change reaches the view in one step, whoever made it.
class StringGridModel final : public QAbstractTableModel, private GridObserver {
    Q_OBJECT

public:
    explicit StringGridModel(MemoryGrid& grid, QObject* parent = nullptr);
    ~StringGridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores the text only when it differs from the cell as shown, so bytes that are not valid
    // UTF-8 survive an edit that changed nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Longer than this many bytes, a cell is not edited: Qt's line editor lays out its whole
    // text at once, which takes seconds and hundreds of megabytes for a text of many
    // megabytes. Its editor opens read only, on the start that the view draws.
    static constexpr std::size_t kLongestEditedCell = 64 * 1024;
    bool isTooLongToEdit(const QModelIndex& index) const;
    // The cell whose read-only editor gets the start only; none for an invalid index.
    void setStartOnlyEdit(const QModelIndex& index) { startOnlyEdit_ = index; }

    int gridRow(int modelRow) const;
    // The title of a column as the title row shows it: "Web Address" or "Remark".
    static QString columnTitle(int col);
    // Invalid for the title row while it is fixed.
    QModelIndex indexForCell(int col, int gridRow) const;
    // True between the two halves of a structural change of the grid.
    bool isChanging() const { return changing_; }
    // While read-only, no cell is editable, so no cell editor opens.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

signals:
    void gridCurrentChanged(int col, int row);

private:
    void cellsChanged(int firstRow, int lastRow) override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void aboutToReset() override;
    void reset() override;
    void currentCellChanged(int col, int row) override;

    MemoryGrid& grid_;
    bool changing_ = false;
    bool readOnly_ = false;
    QPersistentModelIndex startOnlyEdit_;
};

} // namespace havenlist
