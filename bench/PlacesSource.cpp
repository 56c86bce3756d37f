/*
 * Fills a Firefox-style places database with a table of links, using two prepared inserts that are
 * bound, run and reset for row after row. A link becomes a row in moz_places and a bookmark that
 * refers to it, placed in the current folder. SQLite errors in the helpers are thrown as
 * exceptions, which the one public function turns into a message and a false result.
 */
#include "bench/PlacesSource.h"

#include "PlacesDatabase.h"
#include "bench/BookmarkSources.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace havenlist {
namespace {

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Throws instead of returning an empty statement, so callers can use the result unchecked.
Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return Statement(s);
}

void step(sqlite3* db, sqlite3_stmt* s)
{
    // Meant for statements that return no rows, where success is SQLITE_DONE. The reset is needed
    // before new values can be bound. It does not clear the old ones, so each use has to bind
    // every parameter again.
    if (sqlite3_step(s) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(s);
}

void bindText(sqlite3_stmt* s, int at, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy. That is needed because the text may be a
    // temporary, such as a folder name that is gone before the statement runs.
    sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

bool writeFirefoxPlaces(const std::string& path, const CellTable& links, int perFolder)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    try {
        // The browser's tables and built-in folders, without the small profile's own links.
        test::PlacesDatabase places(path, false);
        sqlite3* db = places.db();
        // Ids up to 6 are the built-in folders and stay. The transaction opened here lasts until
        // the COMMIT after the loop, which spares a disk commit per insert.
        places.exec("DELETE FROM moz_bookmarks WHERE id > 6; DELETE FROM moz_places; BEGIN");
        // Both statements are declared after `places`, so they are finalized before it is
        // destroyed, also when an exception leaves the block.
        const Statement place = prepare(
            db, "INSERT INTO moz_places (id, url, title, guid, foreign_count) VALUES (?1, ?2, ?3, "
                "?4, 1)");
        const Statement item =
            prepare(db, "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid, "
                        "dateAdded, lastModified) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)");
        constexpr int kMenu = 2;
        // Folders and links share this counter. With two links per folder the first folder is 100,
        // its links 101 and 102, and the next folder 103.
        std::int64_t nextItem = 100, folder = 0;
        char guid[24];
        for (int i = 0; i < links.rowCount(); ++i) {
            if (i % perFolder == 0) {
                folder = nextItem++;
                std::snprintf(guid, sizeof guid, "f%011lld", static_cast<long long>(folder));
                sqlite3_bind_int64(item.get(), 1, folder);
                sqlite3_bind_int(item.get(), 2, 2);
                // Folders refer to no place. The null must be bound each time, because the
                // previous link's place id would otherwise still be there.
                sqlite3_bind_null(item.get(), 3);
                sqlite3_bind_int(item.get(), 4, kMenu);
                sqlite3_bind_int(item.get(), 5, i / perFolder);
                bindText(item.get(), 6, folderName(i / perFolder));
                bindText(item.get(), 7, guid);
                sqlite3_bind_int64(item.get(), 8, 1700000000000000 + folder);
                step(db, item.get());
            }
            const std::int64_t id = nextItem++;
            std::snprintf(guid, sizeof guid, "p%011d", i);
            sqlite3_bind_int(place.get(), 1, i + 1);
            bindText(place.get(), 2, links.cell(0, i));
            bindText(place.get(), 3, links.cell(1, i));
            bindText(place.get(), 4, guid);
            step(db, place.get());
            std::snprintf(guid, sizeof guid, "b%011lld", static_cast<long long>(id));
            sqlite3_bind_int64(item.get(), 1, id);
            sqlite3_bind_int(item.get(), 2, 1);
            // The same number as the place's id bound above, which ties the bookmark to its
            // address.
            sqlite3_bind_int(item.get(), 3, i + 1);
            sqlite3_bind_int64(item.get(), 4, folder);
            // The position starts again at 0 in every folder: with two per folder, row 3 is at
            // position 1 of the second.
            sqlite3_bind_int(item.get(), 5, i % perFolder);
            bindText(item.get(), 6, links.cell(1, i));
            bindText(item.get(), 7, guid);
            sqlite3_bind_int64(item.get(), 8, 1700000000000000 + id);
            step(db, item.get());
        }
        places.exec("COMMIT");
    } catch (const std::exception& e) {
        std::cerr << "generate_bookmarks: cannot write " << path << ": " << e.what() << '\n';
        return false;
    }
    return true;
}

} // namespace havenlist
