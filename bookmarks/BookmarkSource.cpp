#include "bookmarks/BookmarkSource.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/ChromiumJsonReader.h"
#include "bookmarks/FirefoxPlacesReader.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "bookmarks/TextEncoding.h"
#include "bookmarks/XbelReader.h"
#include "collection/FileHandle.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace havenlist::bookmarks {
namespace {

constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
constexpr std::size_t kHeadSize = 64 * 1024;

bool contains(std::string_view text, std::string_view lowerWord)
{
    const auto it = std::search(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a | 0x20) : a) == b;
    });
    return it != text.end();
}

} // namespace

SourceFormat recogniseSource(std::string_view head)
{
    if (head.substr(0, kSqliteHeader.size()) == kSqliteHeader)
        return SourceFormat::FirefoxPlaces;
    head = head.substr(0, kHeadSize);
    std::string converted;
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
        head.remove_prefix(3);
    } else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
        convertToUtf8(head, "UTF-16", converted);
        head = converted;
    }
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return SourceFormat::Unknown;
    if (head[first] == '{')
        return SourceFormat::ChromiumJson;
    if (head[first] != '<')
        return SourceFormat::Unknown;
    if (contains(head, "<!doctype netscape-bookmark-file-1") || contains(head, "<title>pocket export</title>"))
        return SourceFormat::NetscapeHtml;
    if (contains(head, "<xbel") || contains(head, "<!doctype xbel"))
        return SourceFormat::Xbel;
    return SourceFormat::Unknown;
}

BookmarkList readBookmarkBytes(std::string_view bytes)
{
    switch (recogniseSource(bytes)) {
    case SourceFormat::NetscapeHtml: return readNetscapeHtml(bytes);
    case SourceFormat::ChromiumJson: return readChromiumJson(bytes);
    case SourceFormat::Xbel: return readXbel(bytes);
    case SourceFormat::FirefoxPlaces:
    case SourceFormat::Unknown: break;
    }
    throw NotBookmarkFile();
}

BookmarkList readBookmarkSource(const std::string& path)
{
    FileHandle file = FileHandle::openForReading(path);
    struct stat st{};
    const std::size_t size = ::fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
        ? static_cast<std::size_t>(st.st_size) : 0;
    // The head tells the format.
    std::string bytes(kHeadSize, '\0');
    std::size_t got = 0;
    while (got < kHeadSize) {
        const std::size_t n = file.readSome(bytes.data() + got, kHeadSize - got);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    switch (recogniseSource(bytes)) {
    case SourceFormat::FirefoxPlaces:
        // SQLite reads the database from its file.
        file.close();
        return readFirefoxPlaces(path);
    case SourceFormat::ChromiumJson:
        return readChromiumJson(bytes, [&file](char* into, std::size_t room) { return file.readSome(into, room); }, size);
    default:
        break;
    }
    // The others are read whole.
    bytes.reserve(size);
    char block[64 * 1024];
    if (got == kHeadSize)
        while (const std::size_t n = file.readSome(block, sizeof block))
            bytes.append(block, n);
    file.close();
    return readBookmarkBytes(bytes);
}

} // namespace havenlist::bookmarks
