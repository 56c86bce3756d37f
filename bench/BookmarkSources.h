#pragma once

#include "collection/CellTable.h"

#include <string>
#include <string_view>

namespace havenlist {

// The same links (column 0 the address, column 1 the title) in the shapes of the bookmark
// sources people bring, as the programs and services that write them lay them out; the links
// go into folders of `perFolder`, folder k named `folderName(k)`. For the import benchmarks and
// the tests of real size.
std::string folderName(int k);

// Firefox's Backup: one line of JSON, the folders in the bookmarks menu, with a tags folder.
std::string firefoxBackupJson(const CellTable& links, int perFolder);
// Firefox's daily compressed backup of the same JSON: "mozLz40\0", its size, one LZ4 block.
std::string firefoxJsonLz4(std::string_view json);
// Safari's Bookmarks.plist with History, the folders in the Favorites bar and an empty Reading
// List: as XML (plutil's layout) and in the binary form Safari keeps it in (texts shared, as
// Apple's writer shares them).
std::string safariPlistXml(const CellTable& links, int perFolder);
std::string safariPlistBinary(const CellTable& links, int perFolder);
// An XBEL file as bookmark editors write it: a <folder> with its <title> per folder, a
// <bookmark href> with its <title> per link.
std::string xbelDocument(const CellTable& links, int perFolder);
// Raindrop's CSV export (id,title,note,excerpt,url,folder,tags,created,cover,highlights,favorite).
std::string raindropCsv(const CellTable& links, int perFolder);
// Pinboard's JSON export (href, description, extended, meta, hash, time, shared, toread, tags).
std::string pinboardJson(const CellTable& links);
// A Favorites folder at `path` (made), one folder per folder and one .url file per link, named
// after its title (characters a file name cannot hold replaced by '_'). Returns false when a
// file cannot be written.
bool writeFavoritesFolder(const std::string& path, const CellTable& links, int perFolder);
// The file name a title gets in such a folder.
std::string shortcutFileName(std::string_view title);

} // namespace havenlist
