#pragma once

#include "bookmarks/Bookmark.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// How far a folder of shortcuts is walked.
struct FolderBounds {
    // Files and folders looked at, of any kind: a collection's 10,000,000 entries, each in a
    // folder of its own.
    std::size_t maxEntries = 20'000'000;
    std::size_t maxDepth = 64;                  // folders inside the folder given
    std::size_t maxShortcutBytes = 1024 * 1024; // one .url file
};

// Reads a folder of Internet Shortcuts, as Windows keeps its Favorites: every file whose name
// ends in ".url" (in any case), in this folder and the folders under it, is a link, with the
// URL= of its [InternetShortcut] section (read by inih) as the address and its name without
// ".url" as the title. Each folder under the one given is a folder of its own; within a folder,
// its folders come first and then its links, each in name order, as the Favorites menu lists
// them. Other files are passed over.
//
// The walk never leaves the tree: a symbolic link to a folder is not followed, and a file is
// opened only when it is a regular file (never a FIFO or a device, which could block or never
// end). Files are read as UTF-8, or UTF-16 after its byte-order mark; bytes that are not UTF-8
// by the rule of TextEncoding.h (Windows' ANSI code page, 1252). Throws DamagedBookmarkFile
// when a bound is passed, IoError when a folder or shortcut cannot be read.
BookmarkList readShortcutFolder(const std::string& path, const FolderBounds& bounds = {});

// The address in the text of one .url file; empty when it names none.
std::string shortcutAddress(std::string_view bytes);

} // namespace havenlist::bookmarks
