#include "bookmarks/NetscapeHtmlWriter.h"

namespace havenlist::bookmarks {

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        // Browsers read these files a line at a time, so a line break stays a reference.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

ExportSummary writeNetscapeHtml(const Grid& grid, int webCount, const ByteSink& sink)
{
    sink("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
         "<!-- This is an automatically generated file.\n"
         "     It will be read and overwritten.\n"
         "     DO NOT EDIT! -->\n"
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
         "<TITLE>Bookmarks</TITLE>\n"
         "<H1>Bookmarks</H1>\n"
         "<DL><p>\n");
    std::string line;
    const ExportSummary summary =
        forEachExported(grid, webCount, [&](const std::string& address, const std::string& title) {
            line = "    <DT><A HREF=\"";
            line += escapeHtml(address);
            line += "\">";
            line += escapeHtml(title);
            line += "</A>\n";
            sink(line);
        });
    sink("</DL><p>\n");
    return summary;
}

} // namespace havenlist::bookmarks
