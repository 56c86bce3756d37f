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
    emit(kListingHeader);
    emit(" ");
    emit(" ");
    for (int copy = 0; copy < copies; ++copy) {
        for (int row = 1; row <= webCount; ++row)
            emit(entryLine(grid, row));
    }
}

} // namespace havenlist
