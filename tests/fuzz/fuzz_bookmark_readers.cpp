// Feeds arbitrary bytes to every bookmark reader that reads bytes: Netscape HTML (with or without
// its document type), XBEL, Chromium's JSON, Firefox backups (plain and compressed), Safari
// property lists (binary and XML), CSV and JSON link exports, an Internet Shortcut's text, and
// the recognition in front of them. None may crash, hang or take a partial read for a whole one;
// what each reads must follow the text rules (UTF-8 without CR or SUB, an address with nothing
// blank around it, titles and folder names as browsers show them), and must survive both
// writers: exported and read back, every link comes back as the export rules say, in order.
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkExport.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/ChromiumJsonReader.h"
#include "bookmarks/FirefoxJsonReader.h"
#include "bookmarks/HtmlText.h"
#include "bookmarks/LinkCsvReader.h"
#include "bookmarks/LinkListJsonReader.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "bookmarks/NetscapeHtmlWriter.h"
#include "bookmarks/SafariPlistReader.h"
#include "bookmarks/ShortcutFolderReader.h"
#include "bookmarks/TextEncoding.h"
#include "bookmarks/XbelReader.h"
#include "bookmarks/XbelWriter.h"
#include "collection/CellTable.h"
#include "collection/MemoryGrid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace havenlist::bookmarks;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bookmark readers: %s\n", what);
    std::abort();
}

void checkText(std::string_view text)
{
    if (!isUtf8(text))
        fail("a reader gave text that is not UTF-8");
    if (text.find_first_of("\r\x1a") != std::string::npos)
        fail("a reader gave a CR or SUB, which no collection cell can hold");
}

void checkShownTitle(std::string_view title)
{
    checkText(title);
    std::string room;
    if (titleAsShown(title, room) != title)
        fail("a reader gave a title with white space browsers do not show");
}

template <typename Write, typename Read>
void roundTrip(const BookmarkList& list, Write write, Read read, const char* what)
{
    havenlist::CellTable table = list.links;
    havenlist::MemoryGrid grid;
    const int count = table.rowCount();
    grid.replaceEntryRows(std::move(table));
    std::string bytes;
    write(grid, count, [&bytes](std::string_view part) { bytes.append(part); });
    BookmarkList back;
    try {
        back = read(bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", what, e.what());
        fail("an exported file could not be read back");
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list.address(i).empty())
            continue;
        if (k >= back.size())
            fail("an exported file read back with fewer links");
        if (back.address(k) != exportedText(list.address(i)) ||
            back.title(k) != exportedText(list.title(i))) {
            std::fprintf(stderr, "%s: link %zu differs\n", what, k);
            fail("an exported link read back differently");
        }
        ++k;
    }
    if (k != back.size())
        fail("an exported file read back with more links");
}

void check(const BookmarkList& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string_view address = list.address(i);
        checkText(address);
        if (address.empty())
            fail("a reader gave a link without an address");
        if (static_cast<unsigned char>(address.front()) <= 0x20 ||
            static_cast<unsigned char>(address.back()) <= 0x20)
            fail("a reader gave an address with blanks or controls around it");
        checkShownTitle(list.title(i));
        if (list.folder(i) >= list.folders.size())
            fail("a link in a folder that does not exist");
    }
    for (const BookmarkList::Folder& folder : list.folders)
        checkShownTitle(folder.name);
    roundTrip(list, writeNetscapeHtml, readNetscapeHtml, "HTML");
    roundTrip(list, writeXbel, readXbel, "XBEL");
}

// Reads with one reader; a refusal is an answer, anything read must hold up.
template <typename Read> void tryReader(Read read)
{
    try {
        check(read());
    } catch (const DamagedBookmarkFile&) {
    } catch (const NotBookmarkFile&) {
    }
}

// A large HTML file or binary property list is read in two parts at once: wherever the second
// starts, the result (or the refusal) must be that of one reading.
template <typename Read> std::string readingOf(Read read)
{
    std::string r;
    try {
        const BookmarkList list = read();
        for (std::size_t i = 0; i < list.size(); ++i)
            r.append(list.address(i)).append("\n").append(list.title(i)).append("\n") +=
                std::to_string(list.folder(i)) + "\n";
        for (const BookmarkList::Folder& folder : list.folders)
            r.append(std::to_string(folder.parent)).append(" ").append(folder.name) += "\n";
        r += std::to_string(list.withoutAddress) + " " + std::to_string(list.savedSearches);
    } catch (const DamagedBookmarkFile& e) {
        r = std::string("refused: ") + e.what();
    } catch (const NotBookmarkFile&) {
        r = "not a bookmark file";
    }
    return r;
}

void checkTwoParts(std::string_view bytes)
{
    auto html = [bytes](std::size_t split) {
        return readingOf([&] { return readNetscapeHtmlInParts(bytes, split); });
    };
    const std::string whole = html(std::string_view::npos);
    for (const std::size_t from : {std::size_t{0}, bytes.size() / 2}) {
        std::size_t at = from;
        while ((at = bytes.find('<', at)) != std::string_view::npos &&
               !equalsLower(bytes.substr(at, 4), "<dt>"))
            ++at;
        if (at != std::string_view::npos && html(at) != whole)
            fail("an HTML file read in two parts differs from one reading");
    }
}

void checkPlistInTwoParts(std::string_view bytes)
{
    if (!bytes.starts_with("bplist00"))
        return;
    auto plist = [bytes](std::size_t at) {
        return readingOf([&] { return readSafariBinaryPlistInParts(bytes, at); });
    };
    const std::string whole = plist(SIZE_MAX);
    for (std::size_t quarter = 0; quarter < 4; ++quarter)
        if (plist(bytes.size() * quarter / 4) != whole)
            fail("a binary property list read in two parts differs from one reading");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SourceInput input{bytes, nullptr, bytes.size()};
    tryReader([&] { return readNetscapeHtml(bytes); });
    checkTwoParts(bytes);
    tryReader([&] { return readXbel(bytes); });
    tryReader([&] { return readChromiumJson(bytes); });
    tryReader([&] { return readFirefoxJson(input); });
    tryReader([&] { return readFirefoxJsonLz4(bytes); });
    tryReader([&] { return readSafariPlist(bytes); });
    checkPlistInTwoParts(bytes);
    tryReader([&] { return readLinkCsv(input); });
    tryReader([&] { return readLinkListJson(input); });
    tryReader([&] { return readBookmarkBytes(bytes); });
    (void)shortcutAddress(bytes);
    return 0;
}
