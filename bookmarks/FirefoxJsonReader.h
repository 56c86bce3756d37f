#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/SourceInput.h"

#include <cstddef>
#include <string_view>

namespace havenlist::bookmarks {

// Reads a Firefox bookmarks backup (bookmarks-*.json, as Firefox's Backup writes it): one tree
// of nodes, each with a "type" ("text/x-moz-place-container" a folder, "text/x-moz-place" a
// link with its "uri"), a "title" and, for a folder, its "children". The rules are those of
// places.sqlite: the built-in folders under the names Firefox shows, the tags folder (guid
// "tags________" or root "tagsFolder", named before its children as Firefox writes it) and
// everything in it left out, and "place:" queries counted but not taken.
//
// Read as it streams in by RapidJSON's event reader in its iterative mode, so any depth reads
// without recursion. Throws NotBookmarkFile when the file is not one JSON object,
// DamagedBookmarkFile when it does not parse to its end.
BookmarkList readFirefoxJson(const SourceInput& input);

// The daily backups Firefox compresses (*.jsonlz4): "mozLz40\0", the JSON's size as 4 bytes
// little-endian, and the JSON as one LZ4 block. The declared size is held to what the block
// can unpack to (LZ4 never packs more than 255 bytes into one) and to `maxSize`, before any
// room is made; a block that does not unpack to exactly the declared size is refused.
constexpr std::size_t kMaxUnpackedBackup = std::size_t{512} << 20;
// The largest file such a backup can be: the header and a block of incompressible JSON.
constexpr std::size_t kLargestCompressedBackup =
    12 + kMaxUnpackedBackup + kMaxUnpackedBackup / 255 + 16;
BookmarkList readFirefoxJsonLz4(std::string_view bytes, std::size_t maxSize = kMaxUnpackedBackup);

} // namespace havenlist::bookmarks
