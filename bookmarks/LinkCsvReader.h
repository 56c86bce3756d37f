#pragma once

#include "bookmarks/Bookmark.h"
#include "bookmarks/SourceInput.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads the CSV exports of read-later and bookmark services (Pocket, Instapaper, Raindrop and
// others): comma-separated, quoted as RFC 4180 says (a quoted field may hold commas, doubled
// quotes and line breaks; CRLF or LF), the first record a header that names the columns. The
// column named url or href (in any case) is the address, title or name the title, folder the
// folder; other columns are passed over, and records without an address are taken as such.
//
// libcsv reads the file as it streams in, strictly: a quote inside an unquoted field, anything
// after a closing quote but a comma or a line break, or a file ending inside a quoted field is
// damage. Throws NotBookmarkFile when the header names no address column,
// DamagedBookmarkFile when the file does not parse to its end.
BookmarkList readLinkCsv(const SourceInput& input);

// Whether the head's first line is such a header: comma-separated column names (each short,
// without control characters or markup), one of them an address column. A text file whose first
// line is not a list of names is not taken for CSV.
bool looksLikeLinkCsv(std::string_view head);

} // namespace havenlist::bookmarks
