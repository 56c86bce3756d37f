#pragma once

#include <string>

namespace havenlist {

class Grid;

// Writes the collection file: the signature line, `webCount` in decimal, then the web and the
// remark cell of grid rows 1..webCount, every line ended by CR LF. The previous file stays as it
// was when the save fails. Throws IoError.
void writeCollection(const std::string& path, const Grid& grid, int webCount);

} // namespace havenlist
