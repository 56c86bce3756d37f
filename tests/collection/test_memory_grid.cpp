#include "collection/MemoryGrid.h"

#include <gtest/gtest.h>

using havenlist::MemoryGrid;

TEST(MemoryGrid, StartsWithTitleRowAndOneEmptyEntry)
{
    MemoryGrid grid;
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.currentCol(), 0);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.cell(0, 1), "");
}
