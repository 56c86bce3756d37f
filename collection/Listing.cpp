/*
 * Formats grid rows as listing lines and hands them to the caller one at a time, so the whole
 * listing is not held in memory.
 */
#include "collection/Listing.h"

namespace havenlist {

std::string entryLine(const Grid& grid, int row)
{
    const std::string_view web = grid.cell(kWebColumn, row);
    const std::string_view remark = grid.cell(kRemarkColumn, row);
    std::string line;
    line.reserve(web.size() + 4 + remark.size());
    line += web;
    line += " // ";
    line += remark;
    return line;
}

void writeListing(const Grid& grid, int webCount, int copies,
                  const std::function<void(std::string_view line)>& emit)
{
    // Wraps the fixed count so that both forms share one loop.
    writeListing(
        grid, [webCount] { return webCount; }, copies, emit);
}

void writeListing(const Grid& grid, const std::function<int()>& webCount, int copies,
                  const std::function<void(std::string_view line)>& emit)
{
    emit(kListingHeader);
    emit(" ");
    emit(" ");
    for (int copy = 0; copy < copies; ++copy) {
        const int count = webCount();
        // The line is a temporary: emit must copy whatever it keeps after returning.
        for (int row = 1; row <= count; ++row)
            emit(entryLine(grid, row));
    }
}

} // namespace havenlist
