#include "collection/Search.h"

namespace havenlist {

int findFirstRow(const Grid& grid, int column, std::string_view text)
{
    // An empty text would match every cell; the caller refuses it, and nothing is found here.
    if (text.empty())
        return -1;
    const int rows = grid.rowCount();
    for (int r = 1; r < rows; ++r) {
        const std::string_view cell = grid.cell(column, r);
        if (cell.size() >= text.size() && cell.find(text) != std::string_view::npos)
            return r;
    }
    return -1;
}

std::string sectionName(int column)
{
    return column == kWebColumn ? "Web" : "Remark";
}

std::string forgottenTextMessage(int column)
{
    return "You Forgot To Enter A " + sectionName(column) + " !";
}

std::string notFoundMessage(std::string_view text, int column)
{
    std::string message(text);
    message += " Not Found In \"" + sectionName(column) + "\" Section.";
    return message;
}

} // namespace havenlist
