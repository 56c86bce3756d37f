/*
 * Builds sample bookmark data for importers out of a table of links: most shapes as strings in
 * memory, one as a directory tree on disk. The JSON shapes go through a rapidjson writer, the XML
 * and CSV ones are joined as text, and the binary property list is first collected as numbered
 * objects and then turned into bytes. Rows are walked in table order, and in the shapes with
 * folders row i belongs to folder i / perFolder, so `perFolder` must not be zero. Ids and times
 * are fixed or derived from a counter, which keeps the data the same from run to run.
 */
#include "bench/BookmarkSources.h"

#include "bookmarks/NetscapeHtmlWriter.h"

#include <csv.h>
#include <lz4.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace havenlist {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the length explicitly, because a string_view need not end in a zero byte.
void jsonText(JsonWriter& w, std::string_view text)
{
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Has to be called while an object is open in the writer, since it adds one key and its value to
// that object.
void jsonField(JsonWriter& w, const char* key, std::string_view value)
{
    w.Key(key);
    jsonText(w, value);
}

// Writes the fields that folders and links have in common into an object the caller has already
// opened. The caller then adds "root", "uri" or "children" as needed and closes the object, so one
// helper serves both kinds of node.
void firefoxNode(JsonWriter& w, int id, const std::string& guid, std::string_view title,
                 bool folder)
{
    jsonField(w, "guid", guid);
    jsonField(w, "title", title);
    w.Key("index");
    w.Int(0);
    w.Key("dateAdded");
    // The literal is too large for a 32-bit int, so the sum is made in 64 bits. Id 101 gives
    // 1700000000000101, which makes the times differ from node to node and rise in the order the
    // ids are given out.
    w.Int64(1700000000000000 + id);
    w.Key("lastModified");
    w.Int64(1700000000000000 + id);
    w.Key("id");
    w.Int(id);
    w.Key("typeCode");
    w.Int(folder ? 2 : 1);
    jsonField(w, "type", folder ? "text/x-moz-place-container" : "text/x-moz-place");
}

// The result is 12 characters long: id 5 gives "g00000000005". The sign counts towards the padded
// width, so -3 gives "g-0000000003", also 12 characters, and any 32-bit int fits the buffer with
// its closing zero.
std::string guidOf(int id)
{
    char guid[16];
    std::snprintf(guid, sizeof guid, "g%011d", id);
    return guid;
}

// Used for element text and for the double-quoted href attribute alike, so the escaping has to
// suit both places.
std::string xmlText(std::string_view text)
{
    return bookmarks::escapeHtml(text);
}

// A binary property list written object by object: texts are shared, every dictionary and
// array is an object of its own, as Apple's writer lays them out.
class BinaryPlist {
public:
    using Ref = std::uint64_t;

    Ref text(std::string_view s)
    {
        // The size before the insertion is the index the new object is about to get, so map and
        // vector agree only if the push follows directly. A text seen before keeps its first Ref
        // and adds no object.
        const auto [it, added] = texts_.try_emplace(std::string(s), objects_.size());
        if (added)
            objects_.push_back({Kind::Text, std::string(s), {}});
        return it->second;
    }
    Ref integer(std::uint8_t value)
    {
        // The single byte is kept in the text member and copied out as it is by bytes(), so only
        // values from 0 to 255 can be stored.
        objects_.push_back({Kind::Integer, std::string(1, static_cast<char>(value)), {}});
        return objects_.size() - 1;
    }
    // Made before their contents, so that the top object comes first; filled in afterwards.
    Ref array()
    {
        objects_.push_back({Kind::Array, {}, {}});
        return objects_.size() - 1;
    }
    Ref dict()
    {
        objects_.push_back({Kind::Dict, {}, {}});
        return objects_.size() - 1;
    }
    // Refs are indexes, not pointers, so they stay valid while the vector grows. That is what lets
    // an array be filled after later objects were made.
    void append(Ref array, Ref item) { objects_[array].refs.push_back(item); }
    // Keys in name order, as Apple writes them.
    void set(Ref dict, std::vector<std::pair<std::string, Ref>> fields)
    {
        // The keys are turned into objects before `objects_[dict]` is touched, because text() may
        // grow the vector and a reference held across that call would dangle.
        std::vector<Ref> keys, values;
        for (auto& [key, value] : fields) {
            keys.push_back(text(key));
            values.push_back(value);
        }
        // All key refs come first and then the value refs in the same order: two fields give key1,
        // key2, value1, value2. The assignment replaces earlier contents, and nothing is sorted
        // here, so the caller must list the fields in name order.
        objects_[dict].refs = keys;
        objects_[dict].refs.insert(objects_[dict].refs.end(), values.begin(), values.end());
    }

    // Lays out the header, the objects in Ref order, the table of their offsets and a trailer. A
    // Ref is thus the object's position in the offset table.
    std::string bytes() const
    {
        // One width serves every reference in the file, so it has to be known before the first
        // array or dictionary is written. With 255 objects it is one byte, with 256 it is two.
        const int refSize = sizeFor(objects_.size());
        std::string out = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const Object& o : objects_) {
            offsets.push_back(out.size());
            switch (o.kind) {
            case Kind::Integer:
                out += '\x10';
                out += o.text;
                break;
            case Kind::Text:
                writeText(out, o.text);
                break;
            case Kind::Array:
                marker(out, 0xA, o.refs.size());
                refs(out, o.refs, refSize);
                break;
            case Kind::Dict:
                // The refs hold keys and values together, so the number of entries is half their
                // count. Three fields mean six refs and the marker byte 0xD3.
                marker(out, 0xD, o.refs.size() / 2);
                refs(out, o.refs, refSize);
                break;
            }
        }
        const std::uint64_t table = out.size();
        // The objects lie before the table, so a width that holds the table's own offset holds
        // each of theirs too.
        const int offsetSize = sizeFor(table);
        for (const std::uint64_t offset : offsets)
            bigEndian(out, offset, offsetSize);
        // The trailer is 32 bytes: six zeros, the two widths, then three 8-byte numbers for the
        // object count, the top object and the table's offset. Readers find it by counting back
        // from the end, so nothing may be appended after it.
        out.append(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        bigEndian(out, objects_.size(), 8);
        // The top object is given as number 0, so whoever builds a list must create its outermost
        // dictionary before any other object or text.
        bigEndian(out, 0, 8);
        bigEndian(out, table, 8);
        return out;
    }

private:
    enum class Kind { Text, Integer, Array, Dict };
    struct Object {
        Kind kind;
        std::string text;
        std::vector<Ref> refs;
    };

    // Returns the smallest of the widths 1, 2, 4 and 8 bytes that can hold n. Three bytes are left
    // out because marker() encodes a width as a power of two.
    static int sizeFor(std::uint64_t n)
    {
        return n < 0x100 ? 1 : n < 0x10000 ? 2 : n < 0x100000000 ? 4 : 8;
    }
    static void bigEndian(std::string& out, std::uint64_t value, int size)
    {
        // Starts at the highest byte, so 300 in two bytes becomes 01 2C. The size is at most 8,
        // which keeps the shift below 64 bits.
        for (int i = size - 1; i >= 0; --i)
            out += static_cast<char>(value >> (8 * i));
    }
    static void marker(std::string& out, unsigned type, std::size_t count)
    {
        // Counts up to 14 fit in the low half of the marker byte. The value 15 there means that
        // the count follows as an integer object, so 15 itself already needs the long form.
        if (count < 15) {
            out += static_cast<char>(type << 4 | count);
            return;
        }
        out += static_cast<char>(type << 4 | 0xF);
        const int size = sizeFor(count);
        // The low bits give the width as a power of two. An array of 300 items therefore starts AF
        // 11 01 2C: the marker, a two-byte integer, then 300.
        out += static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
        bigEndian(out, count, size);
    }
    static void refs(std::string& out, const std::vector<Ref>& refs, int refSize)
    {
        for (const Ref r : refs)
            bigEndian(out, r, refSize);
    }
    // ASCII as it is; anything else as UTF-16 big-endian.
    static void writeText(std::string& out, const std::string& s)
    {
        bool ascii = true;
        for (const char c : s)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            marker(out, 0x5, s.size());
            out += s;
            return;
        }
        // Decodes UTF-8 by hand into UTF-16 units. The lead byte gives the length: C3 A9 is a
        // two-byte letter, and 3 << 6 | 0x29 makes it U+00E9.
        std::vector<char16_t> units;
        for (std::size_t i = 0; i < s.size();) {
            const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
            char32_t c;
            std::size_t n;
            if (b(0) < 0x80) {
                c = b(0), n = 1;
            } else if (b(0) < 0xE0) {
                c = (b(0) & 0x1F) << 6 | (b(1) & 0x3F), n = 2;
            } else if (b(0) < 0xF0) {
                c = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F), n = 3;
            } else {
                c = (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F),
                n = 4;
            }
            i += n;
            // Characters beyond U+FFFF need a surrogate pair. U+1F600 leaves 0xF600 after the
            // subtraction, whose upper part 0x3D gives D83D and whose lower ten bits 0x200 give
            // DE00.
            if (c >= 0x10000) {
                units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(c));
            }
        }
        // The count is in UTF-16 units, not bytes or letters, so a surrogate pair counts as two.
        marker(out, 0x6, units.size());
        for (const char16_t u : units)
            bigEndian(out, u, 2);
    }

    std::vector<Object> objects_;
    std::unordered_map<std::string, Ref> texts_;
};

std::string csvField(std::string_view text)
{
    // The worst case is a text made of quotes only, where each one is doubled and two more enclose
    // the field. The string is then cut to the length csv_write reports.
    std::string out(text.size() * 2 + 2, '\0');
    out.resize(csv_write(out.data(), out.size(), text.data(), text.size()));
    return out;
}

} // namespace

std::string folderName(int k)
{
    // Four digits are a minimum, not a limit: 7 gives "Folder 0007" and 12345 gives "Folder
    // 12345". Names sort in number order as long as k stays below 10000.
    char name[32];
    std::snprintf(name, sizeof name, "Folder %04d", k);
    return name;
}

std::string firefoxBackupJson(const CellTable& links, int perFolder)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    // Raised before each use, so the first folder is 101 and its first link 102. The built-in
    // nodes use fixed ids from 1 to 6, well below this range.
    int id = 100;
    w.StartObject();
    firefoxNode(w, 1, "root________", "", true);
    jsonField(w, "root", "placesRoot");
    w.Key("children");
    w.StartArray();
    w.StartObject();
    firefoxNode(w, 2, "menu________", "menu", true);
    jsonField(w, "root", "bookmarksMenuFolder");
    w.Key("children");
    w.StartArray();
    for (int i = 0; i < links.rowCount(); ++i) {
        if (i % perFolder == 0) {
            // Closes the previous folder's "children" array and then the folder itself. Row 0 has
            // no folder before it, so closing there would unbalance the JSON.
            if (i > 0) {
                w.EndArray();
                w.EndObject();
            }
            w.StartObject();
            ++id;
            firefoxNode(w, id, guidOf(id), folderName(i / perFolder), true);
            w.Key("children");
            w.StartArray();
        }
        w.StartObject();
        ++id;
        firefoxNode(w, id, guidOf(id), links.cell(1, i), false);
        jsonField(w, "uri", links.cell(0, i));
        w.EndObject();
    }
    // The loop closes a folder only when it opens the next one, so the last is still open here.
    // Without rows no folder was opened.
    if (links.rowCount() > 0) {
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The tags folder repeats a tagged link, which an import leaves out.
    w.StartObject();
    firefoxNode(w, 4, "tags________", "tags", true);
    jsonField(w, "root", "tagsFolder");
    w.Key("children");
    w.StartArray();
    // The tag points at the first link's address, so it needs at least one row. An empty table
    // gives a tags folder without children.
    if (links.rowCount() > 0) {
        w.StartObject();
        firefoxNode(w, 5, guidOf(5), "a tag", true);
        w.Key("children");
        w.StartArray();
        w.StartObject();
        firefoxNode(w, 6, guidOf(6), "", false);
        jsonField(w, "uri", links.cell(0, 0));
        w.EndObject();
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string firefoxJsonLz4(std::string_view json)
{
    // The explicit length keeps the zero byte that belongs to the signature; without it the string
    // would end after seven characters.
    std::string out("mozLz40\0", 8);
    const auto size = static_cast<std::uint32_t>(json.size());
    // The uncompressed size is stored lowest byte first, so 300 becomes 2C 01 00 00. A reader
    // needs it to allocate the output, as an LZ4 block does not carry its own size.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(size >> (8 * i));
    const std::size_t at = out.size();
    // Makes room for the worst case, since data that does not compress grows a little. The string
    // is cut to the packed size afterwards.
    out.resize(at + static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(json.size()))));
    const int packed =
        LZ4_compress_default(json.data(), out.data() + at, static_cast<int>(json.size()),
                             static_cast<int>(out.size() - at));
    out.resize(at + static_cast<std::size_t>(packed));
    return out;
}

std::string xbelDocument(const CellTable& links, int perFolder)
{
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE xbel PUBLIC \"+//IDN python.org//DTD XML Bookmark Exchange "
        "Language 1.0//EN//XML\" \"http://www.python.org/topics/xml/dtds/xbel-1.0.dtd\">\n"
        "<xbel version=\"1.0\">\n";
    for (int i = 0; i < links.rowCount(); ++i) {
        // With five rows and a `perFolder` of 2, folders start at rows 0, 2 and 4. Each start but
        // the first also closes the folder before it.
        if (i % perFolder == 0) {
            if (i > 0)
                x += "  </folder>\n";
            x += "  <folder>\n    <title>" + folderName(i / perFolder) + "</title>\n";
        }
        x += "    <bookmark href=\"" + xmlText(links.cell(0, i)) + "\">\n      <title>" +
             xmlText(links.cell(1, i)) + "</title>\n    </bookmark>\n";
    }
    if (links.rowCount() > 0)
        x += "  </folder>\n";
    return x + "</xbel>\n";
}

std::string safariPlistXml(const CellTable& links, int perFolder)
{
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Children</key>\n\t<array>\n"
        "\t\t<dict>\n\t\t\t<key>Title</key>\n\t\t\t<string>History</string>\n"
        "\t\t\t<key>WebBookmarkIdentifier</key>\n\t\t\t<string>History</string>\n"
        "\t\t\t<key>WebBookmarkType</key>\n\t\t\t<string>WebBookmarkTypeProxy</string>\n"
        "\t\t</dict>\n\t\t<dict>\n\t\t\t<key>Children</key>\n\t\t\t<array>\n";
    for (int i = 0; i < links.rowCount(); ++i) {
        // In this layout a folder's title follows its children, so it is written on closing. At
        // row 2 with two links per folder, the folder being closed is 2 / 2 - 1 = 0.
        if (i % perFolder == 0) {
            if (i > 0)
                x += "\t\t\t\t\t</array>\n\t\t\t\t\t<key>Title</key>\n\t\t\t\t\t<string>" +
                     folderName(i / perFolder - 1) +
                     "</string>\n\t\t\t\t\t<key>WebBookmarkType</key>\n"
                     "\t\t\t\t\t<string>WebBookmarkTypeList</string>\n\t\t\t\t</dict>\n";
            x += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Children</key>\n\t\t\t\t\t<array>\n";
        }
        x += "\t\t\t\t\t\t<dict>\n\t\t\t\t\t\t\t<key>URIDictionary</key>\n\t\t\t\t\t\t\t<dict>\n"
             "\t\t\t\t\t\t\t\t<key>title</key>\n\t\t\t\t\t\t\t\t<string>" +
             xmlText(links.cell(1, i)) +
             "</string>\n\t\t\t\t\t\t\t</dict>\n\t\t\t\t\t\t\t<key>URLString</"
             "key>\n\t\t\t\t\t\t\t<string>" +
             xmlText(links.cell(0, i)) +
             "</string>\n\t\t\t\t\t\t\t<key>WebBookmarkType</key>\n"
             "\t\t\t\t\t\t\t<string>WebBookmarkTypeLeaf</"
             "string>\n\t\t\t\t\t\t\t<key>WebBookmarkUUID</key>\n"
             "\t\t\t\t\t\t\t<string>" +
             guidOf(i) + "</string>\n\t\t\t\t\t\t</dict>\n";
    }
    // The last folder is found from the last row, not the row count: four rows in twos give 3 / 2
    // = 1, while 4 / 2 would name a folder that does not exist.
    if (links.rowCount() > 0)
        x += "\t\t\t\t\t</array>\n\t\t\t\t\t<key>Title</key>\n\t\t\t\t\t<string>" +
             folderName((links.rowCount() - 1) / perFolder) +
             "</string>\n\t\t\t\t\t<key>WebBookmarkType</key>\n"
             "\t\t\t\t\t<string>WebBookmarkTypeList</string>\n\t\t\t\t</dict>\n";
    x +=
        "\t\t\t</array>\n\t\t\t<key>Title</key>\n\t\t\t<string>BookmarksBar</string>\n"
        "\t\t\t<key>WebBookmarkType</key>\n\t\t\t<string>WebBookmarkTypeList</string>\n\t\t</"
        "dict>\n"
        "\t\t<dict>\n\t\t\t<key>Title</key>\n\t\t\t<string>com.apple.ReadingList</string>\n"
        "\t\t\t<key>WebBookmarkType</key>\n\t\t\t<string>WebBookmarkTypeList</string>\n\t\t</"
        "dict>\n"
        "\t</array>\n\t<key>Title</key>\n\t<string></string>\n"
        "\t<key>WebBookmarkFileVersion</key>\n\t<integer>1</integer>\n"
        "\t<key>WebBookmarkType</key>\n\t<string>WebBookmarkTypeList</string>\n</dict>\n</plist>\n";
    return x;
}

std::string safariPlistBinary(const CellTable& links, int perFolder)
{
    BinaryPlist p;
    // Must stay the first call on `p`, because the trailer written by bytes() names object 0 as
    // the top.
    const auto top = p.dict();
    const auto children = p.array();
    const auto history = p.dict();
    p.set(history, {{"Title", p.text("History")},
                    {"WebBookmarkIdentifier", p.text("History")},
                    {"WebBookmarkType", p.text("WebBookmarkTypeProxy")}});
    p.append(children, history);
    const auto bar = p.dict();
    const auto barChildren = p.array();
    p.append(children, bar);
    // Row 0 starts a folder, so both are replaced before a leaf is appended and the zeros are not
    // used as refs.
    BinaryPlist::Ref folder = 0, folderChildren = 0;
    for (int i = 0; i < links.rowCount(); ++i) {
        if (i % perFolder == 0) {
            folder = p.dict();
            folderChildren = p.array();
            p.set(folder, {{"Children", folderChildren},
                           {"Title", p.text(folderName(i / perFolder))},
                           {"WebBookmarkType", p.text("WebBookmarkTypeList")}});
            p.append(barChildren, folder);
        }
        const auto leaf = p.dict();
        const auto uri = p.dict();
        p.set(uri, {{"title", p.text(links.cell(1, i))}});
        p.set(leaf, {{"URIDictionary", uri},
                     {"URLString", p.text(links.cell(0, i))},
                     {"WebBookmarkType", p.text("WebBookmarkTypeLeaf")},
                     {"WebBookmarkUUID", p.text(guidOf(i))}});
        p.append(folderChildren, leaf);
    }
    p.set(bar, {{"Children", barChildren},
                {"Title", p.text("BookmarksBar")},
                {"WebBookmarkType", p.text("WebBookmarkTypeList")}});
    const auto reading = p.dict();
    p.set(reading, {{"Children", p.array()},
                    {"Title", p.text("com.apple.ReadingList")},
                    {"WebBookmarkType", p.text("WebBookmarkTypeList")}});
    p.append(children, reading);
    // Filled last although made first, as its fields refer to objects built in between. The four
    // keys are listed by hand in name order, which set() relies on.
    p.set(top, {{"Children", children},
                {"Title", p.text("")},
                {"WebBookmarkFileVersion", p.integer(1)},
                {"WebBookmarkType", p.text("WebBookmarkTypeList")}});
    return p.bytes();
}

std::string raindropCsv(const CellTable& links, int perFolder)
{
    // The rows below must supply these eleven columns in this order. The runs of commas stand for
    // empty ones: note and excerpt after the title, cover and highlights after the date. The tags
    // are quoted because they contain a comma.
    std::string csv = "id,title,note,excerpt,url,folder,tags,created,cover,highlights,favorite\n";
    for (int i = 0; i < links.rowCount(); ++i)
        csv += std::to_string(800000000 + i) + "," + csvField(links.cell(1, i)) + ",,," +
               csvField(links.cell(0, i)) + "," + csvField(folderName(i / perFolder)) +
               ",\"reading, later\",2023-11-14T22:13:20.000Z,,,false\n";
    return csv;
}

// A flat array with no folders, which is why it takes no `perFolder`. An empty table gives "[]".
std::string pinboardJson(const CellTable& links)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartArray();
    for (int i = 0; i < links.rowCount(); ++i) {
        w.StartObject();
        jsonField(w, "href", links.cell(0, i));
        jsonField(w, "description", links.cell(1, i));
        jsonField(w, "extended", "");
        jsonField(w, "meta", guidOf(i));
        jsonField(w, "hash", guidOf(-i));
        jsonField(w, "time", "2023-11-14T22:13:20Z");
        jsonField(w, "shared", "no");
        jsonField(w, "toread", "no");
        jsonField(w, "tags", "reading later");
        w.EndObject();
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string shortcutFileName(std::string_view title)
{
    std::string name(title);
    // Works on bytes, which is fine for UTF-8 because the bytes of longer letters are all 0x80 or
    // above and cannot match. "AC/DC" becomes "AC_DC.url".
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    // An empty title would otherwise give a file called just ".url"; with the prefix it becomes
    // "_.url".
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name + ".url";
}

bool writeFavoritesFolder(const std::string& path, const CellTable& links, int perFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(path, error);
    std::unordered_set<std::string> names; // in the folder being written
    for (int i = 0; i < links.rowCount(); ++i) {
        const fs::path folder = fs::path(path) / folderName(i / perFolder);
        if (i % perFolder == 0) {
            fs::create_directory(folder, error);
            // Names need to differ only within one folder, so the numbering starts afresh with
            // each.
            names.clear();
        }
        // Titles repeat; as Windows does, a second "T.url" in a folder is "T (2).url", so
        // that every link has its own file.
        std::string name = shortcutFileName(links.cell(1, i));
        // Cuts off the four characters of ".url" so that the number goes before the ending. The
        // set holds the final names, so a link titled "T (2)" that comes after two links titled
        // "T" gets "T (2) (2).url".
        const std::string stem = name.substr(0, name.size() - 4);
        for (int n = 2; !names.insert(name).second; ++n)
            name = stem + " (" + std::to_string(n) + ").url";
        // Binary mode keeps the CR LF pairs below as written on every platform.
        std::ofstream out(folder / name, std::ios::binary);
        out << "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]"
               "\r\nIDList=\r\nURL="
            << links.cell(0, i) << "\r\n";
        if (!out)
            return false;
    }
    return !error;
}

} // namespace havenlist
