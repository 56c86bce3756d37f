#include "bookmarks/FirefoxPlacesReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/FirefoxFolders.h"
#include "bookmarks/SqliteSideFiles.h"
#include "collection/Errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace havenlist::bookmarks {
namespace {

namespace fs = std::filesystem;

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Database = std::unique_ptr<sqlite3, Close>;
using Statement = std::unique_ptr<sqlite3_stmt, Close>;

// A private folder for the copy, removed with everything in it.
class CopyFolder {
public:
    CopyFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "hvl-places-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw IoError::fromErrno(errno);
        path_ = pattern;
    }
    ~CopyFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path path() const { return path_; }

private:
    fs::path path_;
};

// A path as an SQLite file: URI, with the characters URIs reserve escaped.
std::string fileUri(const fs::path& path, const char* query)
{
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (const unsigned char c : fs::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + query;
}

[[noreturn]] void damaged(sqlite3* db)
{
    throw DamagedBookmarkFile(std::string("SQLite: ") + sqlite3_errmsg(db));
}

Database open(const std::string& uri, int flags)
{
    sqlite3* raw = nullptr;
    // One thread uses the connection: no mutex taken and released for every value read.
    const int rc =
        sqlite3_open_v2(uri.c_str(), &raw, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK)
        damaged(db.get());
    // The file comes from outside: its schema runs nothing of ours, and it cannot be altered.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // No one text or row it hands over is larger than this.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kLongestPlacesValue);
    return db;
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        damaged(db);
    return Statement(raw);
}

// The first row's text of a one-column query about `table`; `none` when there is no row, `null`
// when its value is NULL.
std::string firstText(sqlite3* db, const char* sql, const char* table, const char* none,
                      const char* null)
{
    const Statement s = prepare(db, sql);
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE)
        return none;
    if (rc != SQLITE_ROW)
        damaged(db);
    const unsigned char* text = sqlite3_column_text(s.get(), 0);
    return text ? reinterpret_cast<const char*>(text) : null;
}

// What the schema says `table` is: "table", "view", "virtual" or "shadow"; empty when there is
// none of that name.
std::string tableKind(sqlite3* db, const char* table)
{
    return firstText(db, "SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ?",
                     table, "", "");
}

// The first column of `table` whose value is computed (generated, or a virtual table's hidden
// column) rather than stored; empty when every column is stored.
std::string computedColumn(sqlite3* db, const char* table)
{
    return firstText(db, "SELECT name FROM pragma_table_xinfo(?) WHERE hidden != 0 LIMIT 1", table,
                     "", "?");
}

// Whether the database has Firefox's two tables, as stored tables whose every value is read
// from the file: a view, a virtual table or a computed column could make any amount of data
// out of a few bytes, and is refused.
bool hasTables(sqlite3* db)
{
    for (const char* table : {"moz_bookmarks", "moz_places"}) {
        const std::string kind = tableKind(db, table);
        if (kind.empty())
            return false;
        if (kind != "table")
            throw DamagedBookmarkFile(std::string(table) + " is a " + kind +
                                      ", not a table of stored bookmarks");
        if (const std::string column = computedColumn(db, table); !column.empty())
            throw DamagedBookmarkFile(std::string(table) + "." + column +
                                      " is a computed column, not stored data");
    }
    return true;
}

struct Item {
    std::int64_t id = 0;
    std::int64_t parent = 0;
    int type = 0; // 1 a link, 2 a folder
    std::string guid;
    std::string title;
    std::string address;
    bool visited = false;
};

std::string text(sqlite3_stmt* s, int col)
{
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

BookmarkList readItems(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, kPlacesItemsQuery, -1, &raw, nullptr) != SQLITE_OK)
        damaged(db);
    const Statement s(raw);
    std::vector<Item> items;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Item& item = items.emplace_back();
        item.id = sqlite3_column_int64(s.get(), 0);
        item.parent = sqlite3_column_int64(s.get(), 1);
        item.type = sqlite3_column_int(s.get(), 2);
        item.guid = text(s.get(), 3);
        item.title = text(s.get(), 4);
        item.address = text(s.get(), 5);
    }
    if (rc != SQLITE_DONE)
        damaged(db);

    // Each folder's items, by position (the query's order).
    std::unordered_map<std::int64_t, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < items.size(); ++i)
        children[items[i].parent].push_back(i);

    // The tags folder holds a second row for every tagged link: none of it is taken.
    auto markTags = [&](std::int64_t tagsId) {
        std::vector<std::int64_t> pending{tagsId};
        while (!pending.empty()) {
            const auto it = children.find(pending.back());
            pending.pop_back();
            if (it == children.end())
                continue;
            for (const std::size_t i : it->second)
                if (!items[i].visited) {
                    items[i].visited = true;
                    pending.push_back(items[i].id);
                }
        }
    };
    for (Item& item : items)
        if (isFirefoxTagsFolder(item.guid)) {
            item.visited = true;
            markTags(item.id);
        }

    BookmarkList list;
    BookmarkCollector collector(list);
    auto visit = [&](std::size_t start, std::size_t folder) {
        // Depth first with a stack of (folder item, next child, folder path), so any depth reads.
        struct Level {
            const std::vector<std::size_t>* items;
            std::size_t next;
            std::size_t folder;
        };
        std::vector<Level> stack;
        static const std::vector<std::size_t> none;
        auto childrenOf = [&](std::int64_t id) {
            const auto it = children.find(id);
            return it == children.end() ? &none : &it->second;
        };
        items[start].visited = true;
        stack.push_back({childrenOf(items[start].id), 0, folder});
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next >= level.items->size()) {
                stack.pop_back();
                continue;
            }
            Item& item = items[(*level.items)[level.next++]];
            if (item.visited)
                continue;
            item.visited = true;
            if (item.type == 1) {
                collector.addIn(level.folder, item.address, item.title);
            } else {
                const std::size_t f =
                    collector.folderIn(level.folder, firefoxFolderName(item.guid, item.title));
                stack.push_back({childrenOf(item.id), 0, f});
            }
        }
    };
    // From the root (the folder without a parent), then whatever no folder chain reaches.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].type == 2 && items[i].guid == "root________")
            visit(i, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].visited)
            continue;
        if (items[i].type == 1) {
            items[i].visited = true;
            collector.addIn(0, items[i].address, items[i].title);
        } else {
            visit(i, collector.folderIn(0, items[i].title));
        }
    }
    return list;
}

} // namespace

BookmarkList readFirefoxPlaces(const std::string& path)
{
    // Changes committed to the write-ahead log that the browser has not yet moved into the
    // database, or a transaction its rollback journal would undo (a browser stopped while
    // writing): SQLite makes the committed state of a private copy of both, as far as the side
    // file is valid; the original is never opened for writing.
    std::string side = "-wal";
    SideFilePart part = committedWal(path + side);
    if (part.length == 0) {
        side = "-journal";
        part = hotJournal(path + side);
    }
    if (part.length > 0) {
        CopyFolder folder;
        const fs::path copy = folder.path() / "places.sqlite";
        copyPrefix(path, copy.string(), part.databaseLength);
        copyPrefix(path + side, copy.string() + side, part.length);
        const Database db = open(fileUri(copy, ""), SQLITE_OPEN_READWRITE);
        if (!hasTables(db.get()))
            throw NotBookmarkFile();
        return readItems(db.get());
    }
    const Database db = open(fileUri(path, "?immutable=1"), SQLITE_OPEN_READONLY);
    if (!hasTables(db.get()))
        throw NotBookmarkFile();
    return readItems(db.get());
}

} // namespace havenlist::bookmarks
