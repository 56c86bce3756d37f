/*
 * Turns CSV records into a bookmark list while the bytes stream through libcsv. The parser calls
 * back into `CsvLinks` for each field and each record end: the first record is gathered whole and
 * judged by `linkColumns`, and later ones keep just the fields at the columns found there.
 * Callbacks only note that a header is no link header; `readLinkCsv` looks at that note after each
 * block and once more after csv_fini, and throws. `looksLikeLinkCsv` puts the first line through
 * the same parser settings and the same header test, so recognition and reading agree on what a
 * header is.
 */
#include "bookmarks/LinkCsvReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/FoldersByName.h"

#include <csv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

constexpr std::size_t kLongestColumnName = 64;
// The longest field read, a bound on the memory one field takes.
constexpr std::size_t kLongestField = 16 << 20;

// Positions in the header, counted from 0; SIZE_MAX marks a column the header lacks, which no
// field index reaches.
struct Columns {
    std::size_t address = SIZE_MAX, title = SIZE_MAX, folder = SIZE_MAX;
};

bool sameName(std::string_view a, std::string_view lowerName)
{
    if (a.size() != lowerName.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] | 0x20) : a[i]) != lowerName[i])
            return false;
    return true;
}

// The link columns a header names, when every field is a column name and one is an address.
std::optional<Columns> linkColumns(const std::vector<std::string>& header)
{
    Columns c;
    bool titleIsName = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& name = header[i];
        // One unfit field refuses the whole header, even when another is an address column: this
        // is what keeps a line of prose or markup from passing as names.
        if (name.empty() || name.size() > kLongestColumnName)
            return std::nullopt;
        for (const char ch : name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F || ch == '<' || ch == '>' ||
                ch == '{' || ch == '}')
                return std::nullopt;
        // The first url or href wins; a later one matches no other branch and is ignored.
        if ((sameName(name, "url") || sameName(name, "href")) && c.address == SIZE_MAX) {
            // A title column beats a name column in either order. With "name,title,url", name
            // takes position 0 and sets `titleIsName`, then title replaces it with 1; with
            // "title,name,url", name finds the place taken.
            c.address = i;
        } else if (sameName(name, "title") && (c.title == SIZE_MAX || titleIsName)) {
            c.title = i;
            titleIsName = false;
        } else if (sameName(name, "name") && c.title == SIZE_MAX) {
            c.title = i;
            titleIsName = true;
        } else if (sameName(name, "folder") && c.folder == SIZE_MAX) {
            c.folder = i;
        }
    }
    if (c.address == SIZE_MAX)
        return std::nullopt;
    return c;
}

// libcsv's parser, strict, freed with its buffer.
class Parser {
public:
    Parser()
    {
        // CSV_STRICT makes csv_parse stop short at a misplaced quote, and CSV_STRICT_FINI makes
        // csv_fini fail while a quoted field is open; the readers below detect damage by these two
        // results.
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
        // libcsv grows a field 128 bytes at a time by default: a field of megabytes would be
        // copied over and over.
        csv_set_blk_size(&parser_, 64 * 1024);
    }
    ~Parser() { csv_free(&parser_); }
    // A copy would share libcsv's field buffer, and both destructors would free it.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    csv_parser* get() { return &parser_; }
    std::string error() { return csv_strerror(csv_error(&parser_)); }

private:
    csv_parser parser_;
};

// Records as libcsv ends them: the first is the header, every later one a link.
class CsvLinks {
public:
    explicit CsvLinks(BookmarkList& list) : collector_(list), folders_(collector_) {}

    // libcsv takes plain functions and one pointer; the pointer carries the object back in.
    static void onField(void* text, std::size_t length, void* self)
    {
        static_cast<CsvLinks*>(self)->field(
            std::string_view(static_cast<const char*>(text), length));
    }
    static void onRecord(int, void* self) { static_cast<CsvLinks*>(self)->record(); }

    bool notLinks() const { return notLinks_; }
    std::size_t records() const { return records_; }

private:
    void field(std::string_view text)
    {
        // `columns_` stays unset until the first record ends, so every field before that belongs
        // to the header.
        if (!columns_) {
            header_.emplace_back(text);
        } else if (fieldIndex_ == columns_->address) {
            // `room_` serves all three columns in turn, as each result is copied into its own
            // string before the next call.
            address_.assign(utf8Cell(text, room_));
        } else if (fieldIndex_ == columns_->title) {
            title_.assign(utf8Cell(text, room_));
        } else if (fieldIndex_ == columns_->folder) {
            folder_.assign(utf8Cell(text, room_));
        }
        ++fieldIndex_;
    }

    void record()
    {
        ++records_;
        if (!columns_) {
            // The rest of a block still arrives after a refused header; the first verdict must
            // stand, and not be taken anew with later records' fields added to `header_`.
            if (notLinks_)
                return;
            columns_ = linkColumns(header_);
            notLinks_ = !columns_;
        } else {
            collector_.addIn(folders_(folder_), address_, title_);
        }
        fieldIndex_ = 0;
        // Without this, a record shorter than the header would inherit the title or folder of the
        // one before it.
        address_.clear();
        title_.clear();
        folder_.clear();
    }

    // Must stay declared before `folders_`, which is constructed with it.
    BookmarkCollector collector_;
    FoldersByName folders_;
    std::vector<std::string> header_;
    std::optional<Columns> columns_;
    bool notLinks_ = false;
    std::size_t fieldIndex_ = 0, records_ = 0;
    std::string address_, title_, folder_, room_;
};

} // namespace

BookmarkList readLinkCsv(const SourceInput& input)
{
    BookmarkList list;
    list.reserveText(input.size / 2);
    CsvLinks links(list);
    Parser parser;
    auto parse = [&](std::string_view bytes) {
        // A count short of the block means that libcsv stopped at an error. The record named is
        // the one being read, the header counting as record 1.
        if (csv_parse(parser.get(), bytes.data(), bytes.size(), CsvLinks::onField,
                      CsvLinks::onRecord, &links) != bytes.size())
            throw DamagedBookmarkFile("record " + std::to_string(links.records() + 1) + ": " +
                                      parser.error());
        if (links.notLinks())
            throw NotBookmarkFile();
        // libcsv keeps the field it is in whole; a quote never closed would keep all the rest.
        if (parser.get()->entry_pos > kLongestField)
            throw DamagedBookmarkFile("record " + std::to_string(links.records() + 1) +
                                      ": a field longer than " +
                                      std::to_string(kLongestField >> 20) + " MB");
    };
    // The parser keeps its state between calls, so a field or a record may begin in the head and
    // end in a later block.
    parse(input.head);
    if (input.more) {
        std::string block(64 * 1024, '\0');
        while (const std::size_t n = (*input.more)(block.data(), block.size()))
            parse(std::string_view(block.data(), n));
    }
    // Also delivers a last record that has no line break after it, which is why the header's
    // verdict is checked again below: a file of one unterminated line is judged only here.
    if (csv_fini(parser.get(), CsvLinks::onField, CsvLinks::onRecord, &links) != 0)
        throw DamagedBookmarkFile("record " + std::to_string(links.records() + 1) +
                                  ": the file ends inside a quoted field");
    // No record at all means an empty file; a good header with nothing after it gives an empty
    // list.
    if (links.notLinks() || links.records() == 0)
        throw NotBookmarkFile();
    return list;
}

bool looksLikeLinkCsv(std::string_view head)
{
    // Without a line break the whole head is taken. A quoted name that holds a line break is cut
    // here, and csv_fini then refuses it.
    const std::string_view line = head.substr(0, head.find('\n'));
    std::vector<std::string> header;
    Parser parser;
    auto onField = [](void* text, std::size_t length, void* into) {
        static_cast<std::vector<std::string>*>(into)->emplace_back(static_cast<const char*>(text),
                                                                   length);
    };
    if (csv_parse(parser.get(), line.data(), line.size(), onField, nullptr, &header) !=
            line.size() ||
        csv_fini(parser.get(), onField, nullptr, &header) != 0)
        return false;
    return linkColumns(header).has_value();
}

} // namespace havenlist::bookmarks
