#pragma once

#include <sqlite3.h>

#include <string>

namespace havenlist::test {

// A Firefox places.sqlite made with the browser's own table layout and its built-in folders
// (root, menu, toolbar, tags, unfiled, mobile), holding a small profile's bookmarks: folders,
// a separator, a saved search, a null title, a tagged link, items stored out of position order.
// The connection stays open, as the browser keeps it.
class PlacesDatabase {
public:
    // `wal`: Firefox's own settings (write-ahead log, exclusive locking); otherwise a rollback
    // journal.
    PlacesDatabase(const std::string& path, bool wal);
    ~PlacesDatabase();
    PlacesDatabase(const PlacesDatabase&) = delete;
    PlacesDatabase& operator=(const PlacesDatabase&) = delete;

    void exec(const std::string& sql);
    // Adds a link at the end of a folder.
    void addLink(int parent, const std::string& url, const char* title);
    // Starts a transaction that removes every bookmark and adds more new pages than the cache
    // holds, so that SQLite writes rewritten pages into the database (with a rollback journal,
    // their originals into the journal) before the transaction ends; it stays open.
    void beginRewritingTransaction();

    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    int nextPlace_ = 100;
    int nextItem_ = 100;
};

} // namespace havenlist::test
