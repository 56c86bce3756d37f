#include "collection/CollectionWriter.h"

#include "collection/CollectionFormat.h"
#include "collection/Grid.h"
#include "collection/SafeSaveFile.h"

namespace havenlist {

void writeCollection(const std::string& path, const Grid& grid, int webCount)
{
    SafeSaveFile file(path);
    auto line = [&file](std::string_view text) {
        file.write(text);
        file.write(kLineEnd);
    };
    line(kSignatureLine);
    line(std::to_string(webCount));
    for (int row = 1; row <= webCount; ++row) {
        line(grid.cell(kWebColumn, row));
        line(grid.cell(kRemarkColumn, row));
    }
    file.commit();
}

} // namespace havenlist
