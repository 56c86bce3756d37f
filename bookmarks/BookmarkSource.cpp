/*
 * Tells a bookmark source's format from its first bytes and hands it to the matching reader. A
 * path naming a directory goes straight to the shortcut reader; otherwise the head is read and
 * recognised, and an SQLite database is then opened by path while other formats go through
 * readFormat. There a source is either taken whole, mapped if possible, or passed on as a head
 * with a callback for the rest. Bytes in memory take the same route without a file. Recognition
 * tests exact signatures first, then the first character of the text, then words inside it.
 */
#include "bookmarks/BookmarkSource.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/ChromiumJsonReader.h"
#include "bookmarks/FirefoxJsonReader.h"
#include "bookmarks/FirefoxPlacesReader.h"
#include "bookmarks/JsonEvents.h"
#include "bookmarks/LinkCsvReader.h"
#include "bookmarks/LinkListJsonReader.h"
#include "bookmarks/MappedSource.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "bookmarks/SafariPlistReader.h"
#include "bookmarks/ShortcutFolderReader.h"
#include "bookmarks/SourceInput.h"
#include "bookmarks/TextEncoding.h"
#include "bookmarks/XbelReader.h"
#include "collection/FileHandle.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace havenlist::bookmarks {
namespace {

// The explicit length keeps the closing NUL as part of the signature; a view made from the bare
// literal would stop before it.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
constexpr std::string_view kLz4Header{"mozLz40\0", 8};
constexpr std::string_view kBinaryPlistHeader{"bplist00"};
// The largest source read whole into memory (HTML, XBEL, a property list): what libxml2
// takes, 2 GB.
constexpr std::size_t kLargestWholeSource = INT_MAX;

char lower(char c)
{
    // Changes ASCII letters alone, so the bytes of UTF-8 text stay as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

std::size_t find(std::string_view text, std::string_view lowerWord, std::size_t from = 0)
{
    if (from > text.size())
        return std::string_view::npos;
    // Only the text's side is lowered, so a word given with a capital would not match. The result
    // counts from the start of text, not from `from`.
    const auto it =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), lowerWord.begin(),
                    lowerWord.end(), [](char a, char b) { return lower(a) == b; });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

bool contains(std::string_view text, std::string_view lowerWord)
{
    return find(text, lowerWord) != std::string_view::npos;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Whether `tag` starts there: its name, then a blank, '>' or '/'.
bool tagAt(std::string_view text, std::size_t at, std::string_view lowerName)
{
    // The piece compared is no longer than the name, so a match can only be at its start. `at` may
    // equal the text's size but not exceed it, or substr would throw.
    if (find(text.substr(at, lowerName.size()), lowerName) != 0)
        return false;
    const std::size_t after = at + lowerName.size();
    // The byte after the name keeps "<a" from matching "<abbr>". A name cut off at the end of the
    // text does not count.
    return after < text.size() &&
           (isSpace(text[after]) || text[after] == '>' || text[after] == '/');
}

// The folder list of a Netscape bookmark file, without its document type: a <DL> and, after
// it, a <DT> whose first content is a link (<A) or a folder title (<H3>).
bool hasNetscapeFolderList(std::string_view text)
{
    const std::size_t list = find(text, "<dl");
    if (list == std::string_view::npos)
        return false;
    // In "<DL><p><DT><A HREF=" the search finds the <DT>, skips to just past its '>' and accepts
    // the "<A" there. A <DT> followed by something else is passed over for the next one.
    for (std::size_t dt = find(text, "<dt", list); dt != std::string_view::npos;
         dt = find(text, "<dt", dt + 3)) {
        if (!tagAt(text, dt, "<dt"))
            continue;
        std::size_t at = text.find('>', dt);
        // With no '>' left in the text, no later <DT> could be complete either.
        if (at == std::string_view::npos)
            return false;
        ++at;
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (tagAt(text, at, "<a") || tagAt(text, at, "<h3"))
            return true;
    }
    return false;
}

// Reads the head of a JSON object no further than the first sign of whose it is.
class ObjectKindEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ObjectKindEvents> {
public:
    SourceFormat kind = SourceFormat::Unknown;

    // Returning false stops the parser. The depth falls to 0 when the outermost object closes, so
    // nothing after it is read.
    bool StartObject() { return ++depth_ > 0; }
    bool EndObject(rapidjson::SizeType) { return --depth_ > 0; }
    bool StartArray() { return ++depth_ > 0; }
    bool EndArray(rapidjson::SizeType) { return --depth_ > 0; }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        key_.assign(text, length);
        // key_ holds the latest key at whatever depth, so the depth test is what keeps a nested
        // "roots" from counting.
        if (depth_ == 1 && key_ == "roots")
            return decide(SourceFormat::ChromiumJson);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view value(text, length);
        // Comparing 16 characters accepts every type that begins this way,
        // "text/x-moz-place-container" as well as "text/x-moz-place".
        if ((key_ == "type" && value.substr(0, 16) == "text/x-moz-place") ||
            (depth_ == 1 && key_ == "root" && value == "placesRoot"))
            return decide(SourceFormat::FirefoxJson);
        return true;
    }
    bool Default() { return depth_ > 0; }

private:
    bool decide(SourceFormat format)
    {
        kind = format;
        return false;
    }

    int depth_ = 0;
    std::string key_;
};

SourceFormat jsonObjectKind(std::string_view text)
{
    ObjectKindEvents events;
    // How the parse ended does not matter: the head may break off in the middle of a value, and a
    // refusal from decide() ends it too. The kind found by then is the answer.
    parseJsonHead(text, events);
    return events.kind;
}

bool readsAsText(SourceFormat format)
{
    // For these formats readFormat deals with the byte-order mark itself; the other readers get
    // the bytes with any mark still there.
    return format == SourceFormat::ChromiumJson || format == SourceFormat::FirefoxJson ||
           format == SourceFormat::LinkListJson || format == SourceFormat::LinkCsv;
}

// Reads a source that its reader takes whole: mapped when it is a regular file, read into
// memory otherwise.
template <class Reader>
BookmarkList readWhole(const SourceInput& input, std::size_t most, Reader read)
{
    // An input without a descriptor or known size, one above the limit, or one whose mapping
    // failed goes to readAll below.
    if (input.fd >= 0 && input.size > 0 && input.size <= most) {
        const MappedSource mapped(input.fd, input.size);
        if (mapped.isMapped())
            return readMapped(mapped, read);
    }
    return read(input.readAll(most));
}

// Reads a source whose format is known, the head and the rest as the input gives them.
BookmarkList readFormat(SourceFormat format, SourceInput input)
{
    // Declared out here because input may view this text until the reader has returned.
    std::string converted;
    if (readsAsText(format)) {
        // UTF-16 is converted whole; after a UTF-8 mark the text streams on.
        if (const ByteOrderMark mark = byteOrderMark(input.head); mark.length == 2) {
            const std::string bytes = input.readAll();
            input = SourceInput{textAfterByteOrderMark(bytes, converted)};
        } else {
            input.head.remove_prefix(mark.length);
        }
    }
    switch (format) {
    case SourceFormat::NetscapeHtml:
        return readWhole(input, kLargestWholeSource, readNetscapeHtml);
    case SourceFormat::Xbel:
        return readWhole(input, kLargestWholeSource, readXbel);
    case SourceFormat::SafariPlist:
        return readWhole(input, kLargestWholeSource,
                         [](std::string_view bytes) { return readSafariPlist(bytes); });
    case SourceFormat::FirefoxJsonLz4:
        return readWhole(input, kLargestCompressedBackup,
                         [](std::string_view bytes) { return readFirefoxJsonLz4(bytes); });
    case SourceFormat::ChromiumJson:
        return input.more ? readChromiumJson(input.head, *input.more, input.size)
                          : readChromiumJson(input.head);
    case SourceFormat::FirefoxJson:
        return readFirefoxJson(input);
    case SourceFormat::LinkListJson:
        return readLinkListJson(input);
    case SourceFormat::LinkCsv:
        return readLinkCsv(input);
    // A database gets this far only from readBookmarkBytes, since readBookmarkSource sends it to
    // its own reader beforehand.
    case SourceFormat::FirefoxPlaces:
    case SourceFormat::Unknown:
        break;
    }
    throw NotBookmarkFile();
}

} // namespace

SourceFormat recogniseSource(std::string_view head)
{
    head = head.substr(0, kRecognitionBytes);
    // A head shorter than the signature simply compares unequal. The binary signatures are tested
    // before the bytes are treated as text.
    if (head.substr(0, kSqliteHeader.size()) == kSqliteHeader)
        return SourceFormat::FirefoxPlaces;
    if (head.substr(0, kLz4Header.size()) == kLz4Header)
        return SourceFormat::FirefoxJsonLz4;
    if (head.substr(0, kBinaryPlistHeader.size()) == kBinaryPlistHeader)
        return SourceFormat::SafariPlist;
    std::string converted;
    const std::string_view text = textAfterByteOrderMark(head, converted);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return SourceFormat::Unknown;
    switch (text[first]) {
    case '{':
        return jsonObjectKind(text);
    case '[':
        return looksLikeLinkListJson(text) ? SourceFormat::LinkListJson : SourceFormat::Unknown;
    case '<':
        // These words count anywhere in the head, and the order decides when several occur. The
        // folder list, the loosest sign, is tried last.
        if (contains(text, "<!doctype netscape-bookmark-file-1") ||
            contains(text, "<title>pocket export</title>"))
            return SourceFormat::NetscapeHtml;
        if (contains(text, "<xbel") || contains(text, "<!doctype xbel"))
            return SourceFormat::Xbel;
        if (contains(text, "<!doctype plist") || contains(text, "<plist"))
            return SourceFormat::SafariPlist;
        return hasNetscapeFolderList(text) ? SourceFormat::NetscapeHtml : SourceFormat::Unknown;
    default:
        return looksLikeLinkCsv(text) ? SourceFormat::LinkCsv : SourceFormat::Unknown;
    }
}

BookmarkList readBookmarkBytes(std::string_view bytes)
{
    return readFormat(recogniseSource(bytes), SourceInput{bytes, nullptr, bytes.size()});
}

BookmarkList readBookmarkSource(const std::string& path)
{
    struct stat st {};
    // When stat fails, the path goes on to openForReading like that of an ordinary file.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return readShortcutFolder(path);
    FileHandle file = FileHandle::openForReading(path);
    // Asks the opened file itself, not the path again. A pipe, or a file that reports no length,
    // gets size 0, which also withholds the descriptor below and so rules out mapping.
    const std::size_t size = ::fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                                 ? static_cast<std::size_t>(st.st_size)
                                 : 0;
    // The head tells the format; an unknown file is refused before another byte is read.
    const std::string head = readUpTo(file, kRecognitionBytes);
    const SourceFormat format = recogniseSource(head);
    if (format == SourceFormat::Unknown)
        throw NotBookmarkFile();
    if (format == SourceFormat::FirefoxPlaces) {
        // SQLite reads the database from its file.
        file.close();
        return readFirefoxPlaces(path);
    }
    // Continues where reading the head stopped, so the head's bytes are not delivered twice. It
    // refers to the local file, which stays open until readFormat returns.
    const ReadMore more = [&file](char* into, std::size_t room) {
        return file.readSome(into, room);
    };
    // A head below the limit means the file has ended: a 10 KB file gets no callback, a 200 KB one
    // does. A file of exactly 64 KB gets one that has nothing left to give.
    return readFormat(format, SourceInput{head, head.size() == kRecognitionBytes ? &more : nullptr,
                                          size, size > 0 ? file.fd() : -1});
}

} // namespace havenlist::bookmarks
