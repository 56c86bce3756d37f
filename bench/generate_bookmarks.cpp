// Writes N generated links, the same ones in three forms, for the import benchmarks:
//   generate_bookmarks N PREFIX [SEED]
// PREFIX.html: a browser's HTML export (Firefox's shape) with the links in folders of 1,000;
// PREFIX.json: a Chromium "Bookmarks" file, the same folders under the bookmarks bar;
// PREFIX.hvl:  a collection of the same links (address, title), which `hvl check` reads;
// and the same links as the other sources (bench/BookmarkSources.h): PREFIX.firefox.json,
// PREFIX.firefox.jsonlz4, PREFIX.safari.plist (binary), PREFIX.safari.xml, PREFIX.raindrop.csv,
// PREFIX.pinboard.json, PREFIX.nodoctype.html (the HTML without its document type),
// PREFIX.xbel and PREFIX.places.sqlite.
//   generate_bookmarks N PREFIX SEED FAVORITES
// writes only a Favorites folder of .url files at FAVORITES, in folders of 1,000.
#include "bench/BookmarkSources.h"
#include "bench/CollectionGenerator.h"
#include "bench/PlacesSource.h"
#include "bookmarks/NetscapeHtmlWriter.h"
#include "bookmarks/TextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

constexpr int kPerFolder = 1000;

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

bool write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        std::cerr << "generate_bookmarks: cannot write " << path << '\n';
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::cerr << "usage: generate_bookmarks N PREFIX [SEED [FAVORITES]]\n";
        return 2;
    }
    const long count = std::strtol(argv[1], nullptr, 10);
    if (count < 1 || count > 10'000'000) {
        std::cerr << "generate_bookmarks: N must be 1 to 10000000\n";
        return 2;
    }
    const std::string prefix = argv[2];
    havenlist::CollectionGenerator generator(argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1);
    havenlist::CellTable links;
    for (long i = 0; i < count; ++i) {
        // A title as a page gives it: whole UTF-8 letters.
        std::string title = generator.remark();
        while (!havenlist::bookmarks::isUtf8(title))
            title.pop_back();
        links.appendRow(generator.webAddress(), title);
    }

    if (argc == 5)
        return havenlist::writeFavoritesFolder(argv[4], links, kPerFolder) ? 0 : 1;

    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                       "<!-- This is an automatically generated file.\n"
                       "     It will be read and overwritten.\n"
                       "     DO NOT EDIT! -->\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
    std::string json =
        "{\n   \"checksum\": \"00000000000000000000000000000000\",\n   \"roots\": {\n"
        "      \"bookmark_bar\": {\n         \"children\": [ ";
    for (int i = 0; i < links.rowCount(); ++i) {
        const std::string n = std::to_string(i);
        const std::string folder = std::to_string(i / kPerFolder);
        if (i % kPerFolder == 0) {
            if (i > 0) {
                html += "    </DL><p>\n";
                json += " ],\n            \"name\": \"Folder " + folder +
                        "\",\n            \"type\": \"folder\"\n         }, ";
            }
            html += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\">Folder " +
                    folder + "</H3>\n    <DL><p>\n";
            json += "{\n            \"children\": [ ";
        } else {
            json += ", ";
        }
        const std::string_view address = links.cell(0, i);
        const std::string_view title = links.cell(1, i);
        html += "        <DT><A HREF=\"" + havenlist::bookmarks::escapeHtml(address) +
                "\" ADD_DATE=\"17000" + n + "\" LAST_MODIFIED=\"17000" + n + "\">" +
                havenlist::bookmarks::escapeHtml(title) + "</A>\n";
        json +=
            "{\n               \"date_added\": \"133400000" + n +
            "\",\n               \"date_last_used\": \"0\",\n"
            "               \"guid\": \"00000000-0000-4000-8000-" +
            std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n +
            "\",\n               \"id\": \"" + n +
            "\",\n               \"name\": " + jsonString(title) +
            ",\n               \"type\": \"url\",\n               \"url\": " + jsonString(address) +
            "\n            }";
    }
    html += "    </DL><p>\n</DL>\n";
    json += " ],\n            \"name\": \"Folder last\",\n            \"type\": \"folder\"\n       "
            "  } ],\n"
            "         \"name\": \"Bookmarks bar\",\n         \"type\": \"folder\"\n      },\n"
            "      \"other\": {\n         \"children\": [  ],\n         \"name\": \"Other "
            "bookmarks\",\n         \"type\": \"folder\"\n      },\n"
            "      \"synced\": {\n         \"children\": [  ],\n         \"name\": \"Mobile "
            "bookmarks\",\n         \"type\": \"folder\"\n      }\n"
            "   },\n   \"version\": 1\n}\n";
    const bool ok = write(prefix + ".html", html) && write(prefix + ".json", json) &&
                    write(prefix + ".hvl", havenlist::collectionFileBytes(links));
    if (!ok)
        return 1;
    const std::string firefox = havenlist::firefoxBackupJson(links, kPerFolder);
    const bool others =
        write(prefix + ".firefox.json", firefox) &&
        write(prefix + ".firefox.jsonlz4", havenlist::firefoxJsonLz4(firefox)) &&
        write(prefix + ".safari.plist", havenlist::safariPlistBinary(links, kPerFolder)) &&
        write(prefix + ".safari.xml", havenlist::safariPlistXml(links, kPerFolder)) &&
        write(prefix + ".raindrop.csv", havenlist::raindropCsv(links, kPerFolder)) &&
        write(prefix + ".pinboard.json", havenlist::pinboardJson(links)) &&
        write(prefix + ".nodoctype.html", html.substr(html.find('\n') + 1)) &&
        write(prefix + ".xbel", havenlist::xbelDocument(links, kPerFolder)) &&
        havenlist::writeFirefoxPlaces(prefix + ".places.sqlite", links, kPerFolder);
    return others ? 0 : 1;
}
