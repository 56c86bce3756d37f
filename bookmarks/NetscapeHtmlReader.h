#pragma once

#include "bookmarks/Bookmark.h"

#include <string_view>

namespace havenlist::bookmarks {

// Reads a bookmark file in the Netscape HTML shape ("NETSCAPE-Bookmark-file-1") that browsers
// and bookmark services export. A bookmark is an <A HREF> that follows <DT> (or <LI>, as
// Pocket's export lists them); anchors in a <DD> description or elsewhere are not. A folder is
// the <DL> after an <H3> title.
//
// The file is read by a tokenizer in one pass, without recursion: open folders are a stack,
// so any depth reads. Text is taken as UTF-8 (a byte-order mark or a declared character set
// says otherwise; bytes that are not UTF-8 are read by the rule of TextEncoding.h). Throws
// DamagedBookmarkFile when the file ends inside a tag, comment or open folder: such a file was
// cut short, and a partial result would pass for the whole.
//
// A large file is read in two parts at once, the second from a <DT> tag about halfway; when the
// first part's reading shows that the tag is none (it lies in a comment, say), the first reads
// on alone. The result is the same either way.
BookmarkList readNetscapeHtml(std::string_view bytes);

// The same with the second part starting at `split` (a <DT> tag's place in the text as UTF-8;
// npos: one part), for the tests that hold the two ways to the same result.
BookmarkList readNetscapeHtmlInParts(std::string_view bytes, std::size_t split);

} // namespace havenlist::bookmarks
