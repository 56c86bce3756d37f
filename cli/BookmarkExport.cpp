#include "cli/BookmarkExport.h"

#include "collection/Grid.h"
#include "collection/SafeSaveFile.h"

namespace havenlist::cli {

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // Browsers read these files a line at a time, so a line break stays a reference.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string bookmarkHtml(const Grid& grid, int webCount)
{
    std::string html =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n";
    for (int row = 1; row <= webCount; ++row) {
        html += "    <DT><A HREF=\"";
        html += escapeHtml(grid.cell(kWebColumn, row));
        html += "\">";
        html += escapeHtml(grid.cell(kRemarkColumn, row));
        html += "</A>\n";
    }
    html += "</DL><p>\n";
    return html;
}

void writeBookmarkFile(const std::string& path, const Grid& grid, int webCount)
{
    SafeSaveFile file(path);
    file.write(bookmarkHtml(grid, webCount));
    file.commit();
}

} // namespace havenlist::cli
