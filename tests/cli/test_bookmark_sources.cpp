#include "bench/BookmarkSources.h"
#include "bookmarks/NetscapeHtmlWriter.h"
#include "bookmarks/support/GeneratedLinks.h"
#include "bookmarks/support/MemoryFolder.h"
#include "bookmarks/support/PlacesDatabase.h"
#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using havenlist::CellTable;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::MemoryFolder;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::runHvlWithin;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

extern char** environ;

namespace {

const std::string kData = HAVENLIST_TEST_DATA;
const std::string kBookmarkData = kData + "/../../bookmarks/data";
constexpr int kLinks = 100'000;

Entries entriesOf(const CellTable& links)
{
    Entries out;
    for (int i = 0; i < links.rowCount(); ++i)
        out.emplace_back(links.cell(0, i), links.cell(1, i));
    return out;
}

// A Netscape file as Google Bookmarks exported it: no document type, the folder list alone.
std::string htmlWithoutDoctype(const CellTable& links)
{
    std::string html = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    for (int i = 0; i < links.rowCount(); ++i) {
        if (i % 1000 == 0)
            html += std::string(i ? "</DL><p>\n" : "") + "<DT><H3 ADD_DATE=\"1700000000000000\">" +
                    havenlist::folderName(i / 1000) + "</H3>\n<DL><p>\n";
        html += "<DT><A HREF=\"" + havenlist::bookmarks::escapeHtml(links.cell(0, i)) +
                "\" ADD_DATE=\"1700000000000000\">" +
                havenlist::bookmarks::escapeHtml(links.cell(1, i)) + "</A>\n";
    }
    return html + "</DL><p>\n</DL><p>\n";
}

struct SourceCase {
    const char* name; // as the program or service names its file
    std::function<void(const std::string& path, const CellTable& links)> write;
};

class HvlImportSource : public testing::TestWithParam<SourceCase> {};

// Each new source through the real hvl, at real size: every link, in order, with its title.
TEST_P(HvlImportSource, ImportsAHundredThousandLinks)
{
    const SourceCase& c = GetParam();
    static const CellTable links = havenlist::test::generatedLinks(kLinks);
    static const Entries expected = entriesOf(links);
    MemoryFolder dir; // a hundred thousand shortcuts are removed in seconds there
    const std::string source = dir.file(c.name);
    c.write(source, links);
    const HvlResult r = runHvl({"import", source, "-o", dir.file("out.hvl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Imported 100,000 links from 1 file\n");
    EXPECT_EQ(entriesIn(dir.file("out.hvl")), expected);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    writeBytes(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HvlImportSource,
    testing::Values(SourceCase{"bookmarks-2023-11-14.json",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::firefoxBackupJson(l, 1000));
                               }},
                    SourceCase{"bookmarks-2023-11-14_100000_Wmbk3wHNT5eS0lNvR3u9GQ==.jsonlz4",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::firefoxJsonLz4(
                                                    havenlist::firefoxBackupJson(l, 1000)));
                               }},
                    SourceCase{"Bookmarks.plist",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::safariPlistBinary(l, 1000));
                               }},
                    SourceCase{"Bookmarks.xml",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::safariPlistXml(l, 1000));
                               }},
                    SourceCase{"export.csv",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::raindropCsv(l, 1000));
                               }},
                    SourceCase{"pinboard_export",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, havenlist::pinboardJson(l));
                               }},
                    SourceCase{"GoogleBookmarks.html",
                               [](const std::string& p, const CellTable& l) {
                                   writeFile(p, htmlWithoutDoctype(l));
                               }},
                    SourceCase{"Favorites",
                               [](const std::string& p, const CellTable& l) {
                                   ASSERT_TRUE(havenlist::writeFavoritesFolder(p, l, 1000));
                               }}),
    [](const testing::TestParamInfo<SourceCase>& info) { return std::to_string(info.index); });

// The small exports of services whose writers differ, together in one import with folders.
TEST(HvlImportSources, ReadsEachServicesExportWithItsFolders)
{
    WorkDir dir;
    std::vector<std::string> args = {"import"};
    for (const char* name :
         {"pocket.csv", "instapaper.csv", "delicious.json", "safari_bookmarks.plist"})
        args.push_back(kBookmarkData + "/" + name);
    args.insert(args.end(), {"-o", dir.file("all.hvl"), "--folders"});
    const HvlResult r = runHvl(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Imported 15 links from 4 files\n");
    const Entries entries = entriesIn(dir.file("all.hvl"));
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries[1],
              (std::pair<std::string, std::string>{"https://bread.example.org/recipe?id=1&lang=en",
                                                   "The \"best\" bread recipe"}));
    EXPECT_EQ(entries[6], (std::pair<std::string, std::string>{"https://blog.example.net/caf%C3%A9",
                                                               "Unread: Caf\u00e9 culture"}));
    EXPECT_EQ(entries[8],
              (std::pair<std::string, std::string>{"https://del.icio.us/", "Archive: Delicious"}));
    EXPECT_EQ(entries[14],
              (std::pair<std::string, std::string>{"https://later.example.net/article/7",
                                                   "Reading List: Read me later"}));
}

struct RefusalCase {
    const char* name;
    std::string bytes;
    std::string reason;
};

class HvlImportBound : public testing::TestWithParam<RefusalCase> {};

// A hostile file is refused in one line, exit 1, nothing written, within 256 MB of address
// space and 30 s of processor time (hvl itself takes under 100 MB).
TEST_P(HvlImportBound, RefusesAndWritesNothing)
{
    WorkDir dir;
    const std::string source = dir.file("source");
    writeBytes(source, GetParam().bytes);
    const HvlResult r =
        runHvlWithin({"import", source, "-o", dir.file("out.hvl")}, {256ULL << 20, 30});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot read " + source + " to its end (" + GetParam().reason +
                         "); nothing imported\n");
    EXPECT_EQ(readBytes(dir.file("out.hvl")), "<missing " + dir.file("out.hvl") + ">");
}

std::string hugeLz4Header()
{
    std::string lz4 =
        havenlist::firefoxJsonLz4(R"({"type":"text/x-moz-place-container","children":[]})");
    lz4.replace(8, 4, "\xFF\xFF\xFF\x7F");
    return lz4;
}

std::string deepXmlPlist()
{
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Children</key>";
    for (int i = 0; i < 1'000'000; ++i)
        xml += "<array>";
    return xml;
}

// Nine levels of entities, each naming the one below ten times, inside an address: 611 bytes
// that unfold to a gigabyte.
std::string nestedEntities(const std::string& root, const std::string& body)
{
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n<!ENTITY a0 \"xxxxxxxxxx\">\n";
    for (int level = 1; level <= 8; ++level) {
        xml += "<!ENTITY a" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            xml += "&a" + std::to_string(level - 1) + ";";
        xml += "\">\n";
    }
    return xml + "]>\n" + body;
}

// The bytes of an SQLite database that these statements make.
std::string sqliteBytes(const std::string& sql)
{
    WorkDir dir;
    const std::string path = dir.file("made.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(message);
    return readBytes(path);
}

const std::string kBookmarkTable =
    "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, parent "
    "INTEGER, position INTEGER, title TEXT, guid TEXT);"
    "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),"
    "(2, 1, 1, 1, 0, 'A', 'a');";

const std::string kEntityRefused =
    "the file declares an XML entity (a0), which a bookmark file never needs";

INSTANTIATE_TEST_SUITE_P(
    Bounds, HvlImportBound,
    testing::Values(
        RefusalCase{"Lz4HeaderAsksForTwoGigabytes", hugeLz4Header(),
                    "its header declares 2147483647 bytes, more than 53 compressed bytes can hold"},
        RefusalCase{"PlistAMillionDeep", deepXmlPlist(),
                    "the property list is nested more than 200 deep"},
        RefusalCase{"XbelEntitiesInAnAddress",
                    nestedEntities("xbel", "<xbel version=\"1.0\"><bookmark "
                                           "href=\"https://a.example/&a8;\"><title>t</title>"
                                           "</bookmark></xbel>\n"),
                    kEntityRefused},
        RefusalCase{"XbelEntitiesInATitle",
                    nestedEntities("xbel", "<xbel><bookmark href=\"https://a.example/\"><title>"
                                           "&a8;</title></bookmark></xbel>\n"),
                    kEntityRefused},
        RefusalCase{"XmlPlistEntitiesInAnAddress",
                    nestedEntities("plist",
                                   "<plist version=\"1.0\"><dict><key>WebBookmarkFileVersion</key>"
                                   "<integer>1</integer><key>Children</key><array><dict><key>"
                                   "WebBookmarkType</key><string>WebBookmarkTypeLeaf</string><key>"
                                   "URLString</key><string>https://a.example/&a8;</string></dict>"
                                   "</array></dict></plist>\n"),
                    kEntityRefused},
        // A few kilobytes whose address column is computed: a gigabyte for each row.
        RefusalCase{"PlacesComputedAddress",
                    sqliteBytes(kBookmarkTable +
                                "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, title TEXT, n "
                                "INTEGER, url TEXT GENERATED ALWAYS AS (CAST(zeroblob(n) AS "
                                "TEXT)) VIRTUAL); INSERT INTO moz_places (id, n) VALUES "
                                "(1, 1000000000)"),
                    "moz_places.url is a computed column, not stored data"},
        RefusalCase{"PlacesViewForATable",
                    sqliteBytes(kBookmarkTable +
                                "CREATE VIEW moz_places AS WITH RECURSIVE n(i) AS (SELECT 1 "
                                "UNION ALL SELECT i + 1 FROM n WHERE i < 100000000) SELECT i AS "
                                "id, 'https://a.example/' || i AS url, NULL AS title FROM n"),
                    "moz_places is a view, not a table of stored bookmarks"},
        RefusalCase{
            "PlacesAddressPastTheLengthBound",
            sqliteBytes(kBookmarkTable +
                        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, "
                        "title TEXT); INSERT INTO moz_places VALUES (1, 'https://a.example/' "
                        "|| printf('%.*c', 5000000, 'x'), NULL)"),
            "SQLite: string or blob too big"},
        RefusalCase{"ChromiumJsonAMillionDeep",
                    "{\"roots\": {\"bookmark_bar\": {\"children\": " + std::string(1'000'000, '['),
                    "byte 100037: nested more than 100000 deep"},
        RefusalCase{"ChromiumJsonTitleOf20Megabytes",
                    "{\"roots\": {\"bookmark_bar\": {\"name\": \"" + std::string(20 << 20, 'a') +
                        "\"}}}",
                    "byte 34: a value longer than 16 MB"},
        RefusalCase{"LinkListJsonWhiteSpaceOf20Megabytes",
                    "[{\"url\": \"https://a.example/\"}," + std::string(20 << 20, ' ') + "]",
                    "byte 29: a value longer than 16 MB"},
        RefusalCase{"CsvQuoteNeverClosed",
                    "url,title\n\"https://a.example/" + std::string(20 << 20, 'a'),
                    "record 2: a field longer than 16 MB"},
        RefusalCase{"XbelNestedPastLibxml2sBound",
                    "<xbel>" +
                        [] {
                            std::string folders;
                            for (int i = 0; i < 100'000; ++i)
                                folders += "<folder>";
                            return folders;
                        }(),
                    "line 1: the document is nested more than 256 deep"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A -wal or -journal beside places.sqlite, and the database itself, are copied only as far as
// SQLite would use them: with 2 GB of nothing after their valid part (sparse files), the import
// reads every committed link while hvl may write no file larger than 64 MB.
TEST(HvlImportSources, CopiesOnlyTheValidPartOfADatabasesSideFile)
{
    for (const bool wal : {true, false}) {
        WorkDir dir;
        const std::string live = dir.file("live.sqlite");
        havenlist::test::PlacesDatabase browser(live, wal);
        for (int i = 0; i < 44; ++i)
            browser.addLink(5, "https://committed.example/" + std::to_string(i), "Committed");
        if (!wal)
            browser.beginRewritingTransaction();
        const std::string side = wal ? "-wal" : "-journal";
        const std::string source = dir.file("places.sqlite");
        writeBytes(source, readBytes(live));
        writeBytes(source + side, readBytes(live + side));
        ASSERT_GT(std::filesystem::file_size(source + side), 512u) << side;
        std::filesystem::resize_file(source + side, 2ULL << 30);
        std::filesystem::resize_file(source, 2ULL << 30);

        const std::string out = dir.file("out.hvl");
        const HvlResult r = runHvlWithin({"import", source, "-o", out}, {0, 60, 64ULL << 20});
        EXPECT_EQ(r.status, 0) << side << ": " << r.err;
        const Entries entries = entriesIn(out);
        ASSERT_EQ(entries.size(), 50u) << side;
        EXPECT_EQ(entries[49].first, "https://committed.example/43") << side;
    }
}

// An endless source in no format: hvl reads 64 KB of it, says so, and stops. A FIFO that the
// test feeds shows how much it took: at most 64 KB and what the pipe held (4 KB), where a
// reader that went on would take all 16 MB offered.
TEST(HvlImportSources, RefusesAnEndlessUnknownSourceAfter64Kilobytes)
{
    WorkDir dir;
    const std::string fifo = dir.file("endless");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string hvl = std::string(HAVENLIST_BIN_DIR) + "/hvl";
    const std::string errPath = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const std::string out = dir.file("out.hvl");
    std::vector<std::string> args = {hvl, "import", fifo, "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, hvl.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The FIFO opens for writing once hvl has opened it for reading.
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(fd, 0) << "hvl never opened the FIFO";
    ASSERT_EQ(::fcntl(fd, F_SETFL, 0), 0); // blocking from here on
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    const long pipeSize = ::fcntl(fd, F_GETPIPE_SZ);
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    const std::string zeros(4096, '\0');
    long long written = 0;
    while (written < 16 << 20) {
        const ssize_t n = ::write(fd, zeros.data(), zeros.size());
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    std::signal(SIGPIPE, oldPipe);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(readBytes(errPath), "Not a bookmark file: " + fifo + "\n");
    EXPECT_LE(written, 64 * 1024 + pipeSize);
    EXPECT_EQ(readBytes(out), "<missing " + out + ">");
}

} // namespace
