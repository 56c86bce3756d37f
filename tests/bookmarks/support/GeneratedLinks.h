#pragma once

#include "BookmarkTestSupport.h"
#include "collection/CellTable.h"

#include <string>

namespace havenlist::test {

// `count` links as pages give them: link i has the address
// https://site<i>.example.com/page/<i>?q=<i>&lang=en and the title "Page <i, six digits>", every
// 97th with letters beyond ASCII, quotes and markup in it ("Pâté & <b>\"crème\" 東京").
CellTable generatedLinks(int count);

// The links as a reader should give them back from a source that puts them in folders of
// `perFolder` (bench/BookmarkSources.h's folderName), under `top` ("" for none).
Links expectedInFolders(const CellTable& links, int perFolder, const std::string& top);

} // namespace havenlist::test
