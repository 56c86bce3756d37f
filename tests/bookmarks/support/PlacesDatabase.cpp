/*
 * Builds a small bookmarks database in the layout Firefox uses and keeps its connection open, so
 * tests can read the file while its owner still has it. The constructor writes the tables and a
 * fixed set of bookmarks, after which addLink appends links and exec runs further SQL. In WAL mode
 * the content stays in the log, and beginRewritingTransaction leaves a change half done. Closing
 * the connection ends both states, so a test must do its reading while the object lives.
 */
#include "PlacesDatabase.h"

#include <stdexcept>

namespace havenlist::test {
namespace {

// In moz_bookmarks type 1 is a link, 2 a folder and 3 a separator; fk names the place and parent
// the folder. The rows cover special cases: item 13 has no title and item 14 an empty one, item 15
// points to a place: query, and place 5 is both a toolbar link and, through item 19, tagged
// "news". Items 16 and 17 are stored against their positions, so a reader has to sort by position
// to put 17 first. Ids 1 to 7 of the places and 1 to 6 and 10 to 20 of the bookmarks are taken, so
// added rows need others.
const char* kSchema = R"(
CREATE TABLE moz_origins ( id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT NOT NULL, frecency INTEGER NOT NULL, recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0, UNIQUE (prefix, host) );
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_historyvisits (  id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE TABLE moz_inputhistory (  place_id INTEGER NOT NULL, input LONGVARCHAR NOT NULL, use_count INTEGER, PRIMARY KEY (place_id, input));
CREATE TABLE moz_bookmarks (  id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);
CREATE TABLE moz_bookmarks_deleted (  guid TEXT PRIMARY KEY, dateRemoved INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_keywords (  id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id INTEGER, post_data TEXT);
CREATE TABLE moz_anno_attributes (  id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
CREATE TABLE moz_annos (  id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_items_annos (  id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_meta (key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID;
CREATE INDEX moz_places_url_hashindex ON moz_places (url_hash);
CREATE INDEX moz_places_hostindex ON moz_places (rev_host);
CREATE INDEX moz_places_frecencyindex ON moz_places (frecency);
CREATE UNIQUE INDEX moz_places_guid_uniqueindex ON moz_places (guid);
CREATE INDEX moz_bookmarks_itemindex ON moz_bookmarks (fk, type);
CREATE INDEX moz_bookmarks_parentindex ON moz_bookmarks (parent, position);
CREATE INDEX moz_bookmarks_itemlastmodifiedindex ON moz_bookmarks (fk, lastModified);
CREATE INDEX moz_bookmarks_dateaddedindex ON moz_bookmarks (dateAdded);
CREATE UNIQUE INDEX moz_bookmarks_guid_uniqueindex ON moz_bookmarks (guid);
PRAGMA user_version = 75;

INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES
  (1, 2, NULL, 0, 0, '', 'root________'),
  (2, 2, NULL, 1, 0, 'menu', 'menu________'),
  (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____'),
  (4, 2, NULL, 1, 2, 'tags', 'tags________'),
  (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____'),
  (6, 2, NULL, 1, 4, 'mobile', 'mobile______');

INSERT INTO moz_places (id, url, title, rev_host, guid, foreign_count) VALUES
  (1, 'https://support.mozilla.org/products/firefox', 'Firefox Help', 'gro.allizom.troppus.', 'place0000001', 1),
  (2, 'https://cooking.example.org/pate', 'Pâté en croûte — places title', 'gro.elpmaxe.gnikooc.', 'place0000002', 1),
  (3, 'https://www.example.com/empty-title', 'Places title not used', 'moc.elpmaxe.www.', 'place0000003', 1),
  (4, 'place:sort=8&maxResults=10', NULL, NULL, 'place0000004', 1),
  (5, 'https://news.example.net/', 'News', 'ten.elpmaxe.swen.', 'place0000005', 2),
  (6, 'https://second.example.net/', 'Second', 'ten.elpmaxe.dnoces.', 'place0000006', 1),
  (7, 'https://unfiled.example.org/', 'Unfiled', 'gro.elpmaxe.delifnu.', 'place0000007', 1);

INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES
  (10, 1, 1, 2, 0, 'Get Help', 'item00000010'),
  (11, 3, NULL, 2, 1, NULL, 'item00000011'),
  (12, 2, NULL, 2, 2, 'Recipes', 'item00000012'),
  (13, 1, 2, 12, 0, NULL, 'item00000013'),
  (14, 1, 3, 12, 1, '', 'item00000014'),
  (15, 1, 4, 2, 3, 'Most Visited', 'item00000015'),
  (16, 1, 6, 3, 1, 'Second on the toolbar', 'item00000016'),
  (17, 1, 5, 3, 0, 'First on the toolbar', 'item00000017'),
  (18, 2, NULL, 4, 0, 'news', 'item00000018'),
  (19, 1, 5, 18, 0, NULL, 'item00000019'),
  (20, 1, 7, 5, 0, 'Unfiled link', 'item00000020');
)";

} // namespace

PlacesDatabase::PlacesDatabase(const std::string& path, bool wal)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot make " + path);
    if (wal) {
        // Set before the first access in WAL mode, this makes SQLite hold its lock until the
        // connection closes and keep the log's index in its own memory instead of a -shm file.
        exec("PRAGMA locking_mode = EXCLUSIVE");
        exec("PRAGMA journal_mode = WAL");
        // The browser checkpoints rarely; the test's own changes stay in the log.
        exec("PRAGMA wal_autocheckpoint = 0");
    }
    // Runs after the journal mode is chosen, so with wal the tables and rows themselves go to the
    // log and the main file alone does not show them.
    exec(kSchema);
}

PlacesDatabase::~PlacesDatabase()
{
    // Closing the last connection rolls back an open transaction and, in WAL mode, copies the log
    // into the main file and deletes it. It relies on addLink having finalized its statements,
    // since SQLite refuses to close with any left.
    sqlite3_close(db_);
}

// Takes several statements at once, as kSchema needs. They stop at the first failure, and outside
// a transaction those before it stay applied.
void PlacesDatabase::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the buffer is freed, because the exception needs the text afterwards. Only
        // the first 60 characters of the SQL are quoted, which keeps a failure in the schema
        // readable.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql.substr(0, 60));
    }
}

// Leaves the transaction open on purpose of its effect on disk: nothing here commits, so the
// deletion is not valid for other readers, yet changed pages have already been written out.
void PlacesDatabase::beginRewritingTransaction()
{
    // Ten pages of cache cannot hold the 200 rows of 3000 random bytes inserted below, about
    // 600,000 bytes, so SQLite has to spill changed pages to disk before any commit.
    exec("PRAGMA cache_size = 10");
    exec("BEGIN");
    exec("DELETE FROM moz_bookmarks");
    exec("CREATE TABLE filler (x)");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
         "INSERT INTO filler SELECT randomblob(3000) FROM n");
}

// Adds a place and a bookmark pointing to it; parent is the id of a folder in moz_bookmarks, such
// as 2 for the menu.
void PlacesDatabase::addLink(int parent, const std::string& url, const char* title)
{
    // Both counters advance before the inserts, so a failed call uses up its ids and a later one
    // does not repeat them.
    const int place = nextPlace_++;
    const int item = nextItem_++;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO moz_places (id, url, guid) VALUES (?1, ?2, ?3)", -1, &s,
                       nullptr);
    sqlite3_bind_int(s, 1, place);
    sqlite3_bind_text(s, 2, url.c_str(), -1, SQLITE_TRANSIENT);
    // The guid column has a unique index, so the guid is derived from the id. SQLITE_TRANSIENT
    // makes SQLite copy the text, which is needed because the temporary string is gone before the
    // step runs.
    sqlite3_bind_text(s, 3, ("p" + std::to_string(place)).c_str(), -1, SQLITE_TRANSIENT);
    const int placeRc = sqlite3_step(s);
    sqlite3_finalize(s);
    // The position is the number of items already in the folder, which puts the link last: the
    // menu starts with four items at 0 to 3, so its first added link gets 4.
    sqlite3_prepare_v2(
        db_,
        "INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES "
        "(?1, 1, ?2, ?3, (SELECT count(*) FROM moz_bookmarks WHERE parent = ?3), ?4, ?5)",
        -1, &s, nullptr);
    sqlite3_bind_int(s, 1, item);
    sqlite3_bind_int(s, 2, place);
    sqlite3_bind_int(s, 3, parent);
    // Left unbound, the parameter is NULL, so a null title is stored as no title and stays
    // distinct from "".
    if (title)
        sqlite3_bind_text(s, 4, title, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, ("i" + std::to_string(item)).c_str(), -1, SQLITE_TRANSIENT);
    const int itemRc = sqlite3_step(s);
    sqlite3_finalize(s);
    // Both results are checked only after both statements are finalized, so throwing leaves none
    // open to block the close.
    if (placeRc != SQLITE_DONE || itemRc != SQLITE_DONE)
        throw std::runtime_error("cannot add a link");
}

} // namespace havenlist::test
