#pragma once

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// An HTML file's text in UTF-8, read as browsers read it: after a byte-order mark, by its mark;
// else by the character set a <META> tag before the first folder list declares (a META inside
// a comment is none), when that set fits an 8-bit file (a label naming UTF-16, UTF-32 or UTF-7
// is read as UTF-8, as browsers do); else as UTF-8, by the rule of TextEncoding.h. A view of
// `bytes` when they are UTF-8 already, otherwise of `converted`.
std::string_view htmlTextAsUtf8(std::string_view bytes, std::string& converted);

// The character set the first real <META> tag of `head` declares (its charset attribute, or
// the charset= in its content), lower-cased; empty when there is none.
std::string metaCharset(std::string_view head);

} // namespace havenlist::bookmarks
