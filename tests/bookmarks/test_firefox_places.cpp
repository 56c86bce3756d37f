#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/SqliteSideFiles.h"
#include "support/BookmarkTestSupport.h"
#include "support/PlacesDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::test::Links;
using havenlist::test::linksOf;
using havenlist::test::PlacesDatabase;
using havenlist::test::readBytes;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace {

// Folder by folder as the browser lists them, each folder's items by position; the saved
// search, the separator and the tag folder's second copy of a link left out; a null title
// falls back to the page's title, an empty one stays empty.
const Links kProfile = {
    {"https://support.mozilla.org/products/firefox", "Get Help", "Bookmarks Menu"},
    {"https://cooking.example.org/pate", "P\u00e2t\u00e9 en cro\u00fbte \u2014 places title",
     "Bookmarks Menu/Recipes"},
    {"https://www.example.com/empty-title", "", "Bookmarks Menu/Recipes"},
    {"https://news.example.net/", "First on the toolbar", "Bookmarks Toolbar"},
    {"https://second.example.net/", "Second on the toolbar", "Bookmarks Toolbar"},
    {"https://unfiled.example.org/", "Unfiled link", "Other Bookmarks"},
};

// The browser keeps the database open with an exclusive lock and recent changes in its
// write-ahead log: every link is read, the latest included, and no file of the profile changes.
TEST(FirefoxPlaces, ReadsTheDatabaseOfARunningBrowserWithoutTouchingIt)
{
    TempDir dir;
    const std::string path = dir.file("places.sqlite");
    PlacesDatabase browser(path, true);
    browser.addLink(3, "https://latest.example.com/", "Added a moment ago");
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
    const std::string database = readBytes(path);
    const std::string log = readBytes(path + "-wal");

    const auto list = readBookmarkSource(path);
    Links expected = kProfile;
    expected.insert(expected.begin() + 5,
                    {"https://latest.example.com/", "Added a moment ago", "Bookmarks Toolbar"});
    EXPECT_EQ(linksOf(list), expected);
    EXPECT_EQ(list.savedSearches, 1u);

    EXPECT_EQ(readBytes(path), database);
    EXPECT_EQ(readBytes(path + "-wal"), log);
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    // The browser's connection still works and still holds its lock.
    browser.addLink(5, "https://after.example.com/", "After the import");
}

// A database locked by a writer in the middle of a transaction: what is committed is read.
TEST(FirefoxPlaces, ReadsALockedDatabaseAsCommitted)
{
    TempDir dir;
    const std::string path = dir.file("places.sqlite");
    PlacesDatabase browser(path, false);
    browser.exec("BEGIN EXCLUSIVE");
    browser.addLink(5, "https://uncommitted.example.com/", "Not yet");
    const std::string database = readBytes(path);

    const auto list = readBookmarkSource(path);
    EXPECT_EQ(linksOf(list), kProfile);
    EXPECT_EQ(readBytes(path), database);
    browser.exec("COMMIT");
}

TEST(FirefoxPlaces, ReadsAnyFolderDepthAndLinksNoFolderReaches)
{
    TempDir dir;
    const std::string path = dir.file("places.sqlite");
    {
        PlacesDatabase browser(path, false);
        browser.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO moz_bookmarks (id, type, parent, position, title, guid) "
            "SELECT 1000 + i, 2, CASE i WHEN 1 THEN 5 ELSE 999 + i END, 1, 'f', 'deep' || i FROM "
            "n");
        browser.addLink(4000, "https://deep.example/", "Deep");
        // A link whose folder is gone.
        browser.addLink(99999, "https://orphan.example/", "Orphan");
    }
    const Links links = linksOf(readBookmarkSource(path));
    ASSERT_EQ(links.size(), kProfile.size() + 2);
    EXPECT_EQ(links[6].address, "https://deep.example/");
    EXPECT_EQ(links[6].folder.size(), std::string("Other Bookmarks").size() + 3000 * 2);
    EXPECT_EQ(links[7], (havenlist::test::Link{"https://orphan.example/", "Orphan", ""}));
}

// A FIFO where the write-ahead log or the journal would be is no side file: it never holds the
// import up (opening it for reading would wait for a writer) and the database is read alone.
TEST(FirefoxPlaces, AFifoBesideTheDatabaseIsPassedOver)
{
    for (const char* side : {"-wal", "-journal"}) {
        TempDir dir;
        const std::string path = dir.file("places.sqlite");
        {
            PlacesDatabase browser(path, false);
        }
        ASSERT_EQ(::mkfifo((path + side).c_str(), 0600), 0);
        std::promise<std::size_t> read;
        std::future<std::size_t> links = read.get_future();
        std::thread reader([&] {
            try {
                read.set_value(linksOf(readBookmarkSource(path)).size());
            } catch (...) {
                read.set_exception(std::current_exception());
            }
        });
        if (links.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << side << ": the import waits on the FIFO";
            // A writer that comes and goes lets a blocked open return, so the test can end.
            const int writer = ::open((path + side).c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        reader.join();
        EXPECT_EQ(links.get(), kProfile.size()) << side;
    }
}

// A browser stopped in the middle of a transaction leaves the database with some of its pages
// rewritten and the originals in a hot rollback journal beside it: what is read is what SQLite
// rolls back to, the 50 committed links, and neither file changes.
TEST(FirefoxPlaces, ReadsTheCommittedStateUnderAHotJournal)
{
    TempDir dir;
    const std::string live = dir.file("live.sqlite");
    PlacesDatabase browser(live, false);
    for (int i = static_cast<int>(kProfile.size()); i < 50; ++i)
        browser.addLink(5, "https://committed.example/" + std::to_string(i), "Committed");
    browser.beginRewritingTransaction();
    // As the files stand at the moment the browser stops.
    const std::string path = dir.file("places.sqlite");
    const std::string database = readBytes(live), journal = readBytes(live + "-journal");
    writeBytes(path, database);
    writeBytes(path + "-journal", journal);
    browser.exec("ROLLBACK");
    ASSERT_GT(journal.size(), 512u);
    {
        // The database alone holds part of the unfinished transaction: not the 50 links.
        TempDir alone;
        writeBytes(alone.file("places.sqlite"), database);
        std::size_t read = 0;
        try {
            read = readBookmarkSource(alone.file("places.sqlite")).size();
        } catch (const std::exception&) {
        }
        ASSERT_NE(read, 50u);
    }

    const auto links = linksOf(readBookmarkSource(path));
    ASSERT_EQ(links.size(), 50u);
    EXPECT_EQ(Links(links.begin(), links.begin() + 5),
              Links(kProfile.begin(), kProfile.begin() + 5));
    EXPECT_EQ(links[49].address, "https://committed.example/49");
    EXPECT_EQ(readBytes(path), database);
    EXPECT_EQ(readBytes(path + "-journal"), journal);
}

// The name of a super-journal as SQLite appends it to a journal (for a transaction over several
// databases), at the next sector boundary: the lock page's number, the name, its length, its
// checksum and the journal magic.
std::string withSuperJournal(std::string journal, const std::string& name)
{
    auto put32 = [&journal](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            journal += static_cast<char>(v >> shift & 0xff);
    };
    auto get32 = [&journal](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(journal[at + i]);
        return v;
    };
    const std::uint32_t sector = get32(20), page = get32(24);
    journal.resize((journal.size() + sector - 1) / sector * sector, '\0');
    put32(0x40000000 / page + 1);
    journal += name;
    put32(static_cast<std::uint32_t>(name.size()));
    std::uint32_t sum = 0;
    for (const char c : name)
        sum += static_cast<std::uint32_t>(c);
    put32(sum);
    journal += std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return journal;
}

// What of a rollback journal SQLite would play back, and so what is copied: its header and
// valid records, never a super-journal's name (SQLite would remove a super-journal it finds no
// longer needed, and the name is the file's to choose) nor anything past the valid part; no
// journal at all when its transaction committed.
TEST(FirefoxPlaces, CopiesOnlyTheJournalSQLiteWouldPlayBack)
{
    TempDir dir;
    const std::string live = dir.file("live.sqlite");
    PlacesDatabase browser(live, false);
    for (int i = static_cast<int>(kProfile.size()); i < 50; ++i)
        browser.addLink(5, "https://committed.example/" + std::to_string(i), "Committed");
    const auto committedSize = std::filesystem::file_size(live);
    browser.beginRewritingTransaction();
    const std::string database = readBytes(live), journal = readBytes(live + "-journal");
    browser.exec("ROLLBACK");
    ASSERT_GT(database.size(), committedSize);
    const std::string path = dir.file("places.sqlite");
    writeBytes(path, database);
    const auto lengthOf = [&](const std::string& bytes) {
        writeBytes(path + "-journal", bytes);
        return havenlist::bookmarks::hotJournal(path + "-journal").length;
    };
    const std::uint64_t valid = lengthOf(journal);
    ASSERT_GT(valid, 512u);
    // Of the database, only what it held before the transaction: SQLite cuts it back to that.
    EXPECT_EQ(havenlist::bookmarks::hotJournal(path + "-journal").databaseLength, committedSize);
    EXPECT_LE(valid, journal.size());
    EXPECT_EQ(lengthOf(journal + std::string(1 << 20, '\0')), valid);
    EXPECT_EQ(lengthOf(std::string(28, '\0') + journal.substr(28)), 0u);
    EXPECT_EQ(lengthOf(withSuperJournal(journal, dir.file("missing-super"))), 0u);

    // A super-journal that exists: the transaction is rolled back, and the file named stays.
    writeBytes(dir.file("victim"), "not a journal");
    EXPECT_EQ(lengthOf(withSuperJournal(journal, dir.file("victim"))), valid);
    EXPECT_EQ(readBookmarkSource(path).size(), 50u);
    EXPECT_EQ(readBytes(dir.file("victim")), "not a journal");
}

// What of a write-ahead log is copied: up to its last commit frame, nothing of a tail that does
// not go on from it (zeros, frames repeated), nothing after a frame whose checksum fails, nothing
// of a log whose header is not valid.
TEST(FirefoxPlaces, CopiesOnlyTheCommittedPartOfAWriteAheadLog)
{
    TempDir dir;
    const std::string live = dir.file("live.sqlite");
    PlacesDatabase browser(live, true);
    browser.addLink(3, "https://latest.example.com/", "Added a moment ago");
    const std::string log = readBytes(live + "-wal");
    const auto lengthOf = [&](const std::string& bytes) {
        writeBytes(dir.file("copy-wal"), bytes);
        return havenlist::bookmarks::committedWal(dir.file("copy-wal")).length;
    };
    const std::uint64_t committed = lengthOf(log);
    ASSERT_GT(committed, 32u);
    EXPECT_EQ(committed, log.size());
    EXPECT_EQ(lengthOf(log + std::string(1 << 20, '\0')), committed);
    // The log's frames once more: the salts match, but the running checksums do not go on.
    EXPECT_EQ(lengthOf(log + log.substr(32)), committed);
    std::string badChecksum = log;
    badChecksum[committed - 1] ^= 1;
    EXPECT_LT(lengthOf(badChecksum), committed);
    EXPECT_EQ(lengthOf(std::string(32, '\0') + log.substr(32)), 0u);
    // Frames written but not committed count for nothing.
    browser.exec("BEGIN");
    browser.exec("PRAGMA cache_size = 10");
    browser.exec("CREATE TABLE filler (x)");
    browser.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                 "INSERT INTO filler SELECT randomblob(3000) FROM n");
    const std::string unfinished = readBytes(live + "-wal");
    browser.exec("ROLLBACK");
    ASSERT_GT(unfinished.size(), log.size());
    EXPECT_EQ(lengthOf(unfinished), committed);
}

TEST(FirefoxPlaces, RefusesADatabaseWithoutBookmarkTables)
{
    TempDir dir;
    const std::string path = dir.file("other.sqlite");
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    EXPECT_THROW(readBookmarkSource(path), NotBookmarkFile);
}

} // namespace
