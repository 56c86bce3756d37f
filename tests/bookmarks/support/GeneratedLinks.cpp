/*
 * Builds a repeatable table of links and, from the same table, the list a reader should return for
 * it, so both sides of a comparison share one source.
 */
#include "GeneratedLinks.h"

#include "bench/BookmarkSources.h"

#include <cstdio>

namespace havenlist::test {

CellTable generatedLinks(int count)
{
    CellTable links;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        char title[64];
        std::snprintf(title, sizeof title, "Page %06d", i);
        std::string t = title;
        // Links 3, 100, 197 and so on get the longer title, so even a small table of four links
        // has one.
        if (i % 97 == 3)
            t += " P\u00e2t\u00e9 & <b>\"cr\u00e8me\" \u6771\u4eac";
        links.appendRow("https://site" + n + ".example.com/page/" + n + "?q=" + n + "&lang=en", t);
    }
    return links;
}

Links expectedInFolders(const CellTable& links, int perFolder, const std::string& top)
{
    Links out;
    for (int i = 0; i < links.rowCount(); ++i)
        out.push_back({std::string(links.cell(0, i)), std::string(links.cell(1, i)),
                       (top.empty() ? "" : top + "/") + folderName(i / perFolder)});
    return out;
}

} // namespace havenlist::test
