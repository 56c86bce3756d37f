/*
 * Turns bookmark lists, fixture files and generated exports into plain values that tests can
 * compare and print.
 */
#include "BookmarkTestSupport.h"

namespace havenlist::test {

std::ostream& operator<<(std::ostream& out, const Link& link)
{
    return out << "{" << link.address << " | " << link.title << " | " << link.folder << "}";
}

// Keeps the list's order and resolves each link's folder to its full path, so two lists compare
// equal even if their folders are numbered differently.
Links linksOf(const bookmarks::BookmarkList& list)
{
    Links out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back({std::string(list.address(i)), std::string(list.title(i)),
                       list.folderPath(list.folder(i))});
    return out;
}

std::string fixture(const std::string& name)
{
    return readBytes(std::string(HAVENLIST_TEST_DATA) + "/" + name);
}

std::string generatedHtml(int links, int perFolder)
{
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
    for (int i = 0; i < links; ++i) {
        // A new folder starts at each multiple of perFolder, which must not be 0, and closes the
        // one before. With 5 links and 2 per folder, folders 0, 1 and 2 open at links 0, 2 and 4.
        if (i % perFolder == 0) {
            if (i > 0)
                html += "    </DL><p>\n";
            html += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\">Folder " +
                    std::to_string(i / perFolder) + "</H3>\n    <DL><p>\n";
        }
        const std::string n = std::to_string(i);
        html += "        <DT><A HREF=\"https://site" + n + ".example.com/page/" + n +
                "\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">Page " + n + "</A>\n";
    }
    // The last folder has no successor to close it; with no links none was opened.
    if (links > 0)
        html += "    </DL><p>\n";
    html += "</DL>\n";
    return html;
}

} // namespace havenlist::test
