#pragma once

namespace havenlist {

// What a view of a MemoryGrid is told. Each change comes as one call (or one before/after pair),
// however many cells it touches, so a view can follow a bulk change in one step.
class GridObserver {
public:
    virtual ~GridObserver() = default;

    virtual void cellsChanged(int firstRow, int lastRow) = 0;
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    // The fixed rows changed, or everything was replaced.
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
    virtual void currentCellChanged(int col, int row) = 0;
};

} // namespace havenlist
