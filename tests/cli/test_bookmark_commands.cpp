/*
 * Runs hvl's import and export commands as a user would and checks the exit status, the exact
 * message on standard error and the entries or bytes left on disk. Each test works in its own
 * WorkDir, where it writes or copies its sources, runs hvl, and reads the resulting collection
 * back with entriesIn. Refused imports go through one parameterised test fed by a table of cases.
 * The export tests close the circle by importing what was exported and comparing it with the
 * starting entries.
 */
#include "bookmarks/support/PlacesDatabase.h"
#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::PlacesDatabase;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

const std::string kData = HAVENLIST_TEST_DATA;
// Built from kData, so it must stay below it: constants in one source file are initialised in the
// order they are defined.
const std::string kBookmarkData = kData + "/../../bookmarks/data";

TEST(HvlImport, ReadsEveryLinkInDocumentOrder)
{
    WorkDir dir;
    const HvlResult r =
        runHvl({"import", kData + "/browser_bookmarks.html", "-o", dir.file("imported.hvl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Imported 8 links from 1 file\n");
    EXPECT_EQ(
        entriesIn(dir.file("imported.hvl")),
        (Entries{
            {"https://support.mozilla.org/products/firefox", "Get Help"},
            {"https://example.org/search?q=fish&lang=en", "Fish & Chips <best> \"recipes\""},
            {"https://de.wikipedia.org/wiki/M%C3%BCnchen", "M\xC3\xBCnchen \xE2\x80\x93 Wikipedia"},
            {"https://example.com/unquoted", "Unquoted address"},
            {"https://example.net/no-title", ""},
            {"https://ja.wikipedia.org/wiki/%E6%9D%B1%E4%BA%AC",
             "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\x94 T\xC5\x8Dky\xC5\x8D\xC2\xA0guide"},
            {"https://example.org/a", "Same place"},
            {"https://example.org/a", "Same place again 'quoted'"},
        }));
}

// Each format by its content, whatever the file is called, and several sources in order.
TEST(HvlImport, RecognisesEachSourceByContentAndKeepsTheirOrder)
{
    WorkDir dir;
    // The names mislead on purpose: neither "Bookmarks" nor "saved.txt" has an extension that
    // tells JSON or XBEL.
    writeBytes(dir.file("Bookmarks"), readBytes(kBookmarkData + "/chromium_bookmarks.json"));
    writeBytes(dir.file("saved.txt"), readBytes(kBookmarkData + "/desktop.xbel"));
    {
        // The inner block ends the database object's life before hvl runs; the next test keeps it
        // alive through the run instead.
        PlacesDatabase places(dir.file("places.sqlite"), true);
    }

    const HvlResult r = runHvl({"import", dir.file("Bookmarks"), dir.file("saved.txt"),
                                dir.file("places.sqlite"), "-o", dir.file("all.hvl"), "--folders"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The JSON file gives entries 0 to 4, the XBEL file 5 to 9 and the database 10 to 15, which
    // makes 16. The saved search is counted apart from them.
    EXPECT_EQ(r.err, "Imported 16 links from 3 files; left out 1 saved search (place: queries)\n");
    const Entries entries = entriesIn(dir.file("all.hvl"));
    ASSERT_EQ(entries.size(), 16u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"https://blog.chromium.org/",
                                                               "Bookmarks bar: Chromium Blog"}));
    // With --folders a remark is the folder path, joined with "/", then ": " and the title. This
    // link lies in no folder, so its title stands alone.
    EXPECT_EQ(entries[5],
              (std::pair<std::string, std::string>{"file:///home/user/Documents", "Documents"}));
    EXPECT_EQ(entries[11].second,
              "Bookmarks Menu/Recipes: P\u00e2t\u00e9 en cro\u00fbte \u2014 places title");
    EXPECT_EQ(entries[15], (std::pair<std::string, std::string>{"https://unfiled.example.org/",
                                                                "Other Bookmarks: Unfiled link"}));
}

// The browser runs: its database is open, locked, and holds changes in its log.
TEST(HvlImport, ReadsTheProfileOfARunningBrowser)
{
    WorkDir dir;
    // Must outlive the run below, or the database would no longer be in use when hvl reads it.
    // Being declared after dir, it is also destroyed before the folder is removed.
    PlacesDatabase browser(dir.file("places.sqlite"), true);
    browser.addLink(3, "https://latest.example.com/", "Just added");
    const HvlResult r = runHvl({"import", dir.file("places.sqlite"), "-o", dir.file("ff.hvl")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Entries entries = entriesIn(dir.file("ff.hvl"));
    // Six links as in the test above, plus the one just added. It comes back at index 5, so being
    // added last does not put it last.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[5],
              (std::pair<std::string, std::string>{"https://latest.example.com/", "Just added"}));
}

// Bookmarks without an address are left out and counted; blanks around an address and line
// breaks in a title do not reach the collection.
TEST(HvlImport, SaysHowManyBookmarksHadNoAddress)
{
    WorkDir dir;
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n";
    // The remainder is 3 for i = 3 and i = 9, so two of the twelve links have an address of blanks
    // only and ten remain. The others carry blanks and a line break around the address, and a line
    // break with indentation inside the title.
    for (int i = 0; i < 12; ++i)
        html += i % 6 == 3 ? "<DT><A HREF=\" \n \" ADD_DATE=\"1\">No address</A>\n"
                           : "<DT><A HREF=\"  https://s" + std::to_string(i) +
                                 ".example/\n\">Page\n   " + std::to_string(i) + "</A>\n";
    writeBytes(dir.file("bookmarks.html"), html + "</DL><p>\n");

    HvlResult r = runHvl({"import", dir.file("bookmarks.html"), "-o", dir.file("new.hvl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Imported 10 links from 1 file; skipped 2 without an address\n");
    const Entries entries = entriesIn(dir.file("new.hvl"));
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"https://s0.example/", "Page 0"}));
    // Links 3 and 9 are gone, so the tenth entry is number 11.
    EXPECT_EQ(entries[9], (std::pair<std::string, std::string>{"https://s11.example/", "Page 11"}));

    // The collection holds the trimmed addresses, so finding all ten present shows that the
    // source's addresses are trimmed before they are compared.
    r = runHvl({"import", dir.file("bookmarks.html"), "--into", dir.file("new.hvl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Added 0 links; 10 already present; skipped 2 without an address\n");
    EXPECT_EQ(entriesIn(dir.file("new.hvl")), entries);
}

TEST(HvlImport, IntoAddsOnlyAddressesTheCollectionLacks)
{
    WorkDir dir;
    const std::string file = dir.file("links.hvl");
    writeBytes(file, collectionBytes(
                         {{"https://example.org/a", "mine"}, {"https://mine.example/", "kept"}}));
    // The file has eight links. Two share the address already held, so six are added after the two
    // existing entries, which gives eight; the held entry keeps its own remark, "mine".
    HvlResult r = runHvl({"import", kData + "/browser_bookmarks.html", "--into", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // "https://example.org/a" is held already, and comes twice in the file.
    EXPECT_EQ(r.err, "Added 6 links; 2 already present\n");
    Entries entries = entriesIn(file);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"https://example.org/a", "mine"}));
    EXPECT_EQ(entries[2].first, "https://support.mozilla.org/products/firefox");

    // A second run changes nothing. Both links to the repeated address count as present, hence 8
    // and not 7.
    r = runHvl({"import", kData + "/browser_bookmarks.html", "--into", file});
    EXPECT_EQ(r.err, "Added 0 links; 8 already present\n");
    EXPECT_EQ(entriesIn(file), entries);

    // A missing file starts as a new collection; so does New's one empty entry.
    r = runHvl(
        {"import", kData + "/browser_bookmarks.html", "--into", dir.file("new.hvl"), "--folders"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file's second "https://example.org/a" is a repeat, not an address the file held.
    EXPECT_EQ(r.err, "Added 7 links; 0 already present; 1 repeat left out\n");
    // A count of 1, then an empty address and an empty remark. That blank entry must not survive
    // the import, so the result has to match new.hvl byte for byte.
    writeBytes(dir.file("empty.hvl"), "Havenlist v.1.0\r\n1\r\n\r\n\r\n");
    ASSERT_EQ(runHvl({"import", kData + "/browser_bookmarks.html", "--into", dir.file("empty.hvl"),
                      "--folders"})
                  .status,
              0);
    EXPECT_EQ(readBytes(dir.file("empty.hvl")), readBytes(dir.file("new.hvl")));
    EXPECT_EQ(entriesIn(dir.file("new.hvl"))[0],
              (std::pair<std::string, std::string>{"https://support.mozilla.org/products/firefox",
                                                   "Mozilla Firefox: Get Help"}));
}

// One refused import: what the source holds, the arguments after it, and the status and message
// expected. In extra, an argument that is just "@" becomes the source's path, and one that starts
// with "%" becomes a path in the test's folder. The name ends up in the test's name, so it must be
// unique and made of letters, digits or underscores.
struct RefusalCase {
    const char* name;
    std::string sourceBytes; // written as the source; empty: no source file at all
    std::vector<std::string> extra;
    int status;
    std::string err; // "@" stands for the source's path, "%" for the output's
};

class HvlImportRefusal : public testing::TestWithParam<RefusalCase> {};

// Nothing is written when an import is refused or fails.
TEST_P(HvlImportRefusal, WritesNothing)
{
    const RefusalCase& c = GetParam();
    WorkDir dir;
    const std::string source = dir.file("source");
    std::string output = dir.file("out.hvl");
    if (!c.sourceBytes.empty())
        writeBytes(source, c.sourceBytes);
    std::vector<std::string> args = {"import", source};
    // The argument is copied because it may be rewritten. "%out.hvl" becomes the path of out.hvl
    // in the folder and is kept in output for the checks below; when several arguments start with
    // "%", the last one is kept.
    for (std::string arg : c.extra) {
        if (arg == "@")
            arg = source;
        if (arg.rfind("%", 0) == 0)
            arg = output = dir.file(arg.substr(1));
        args.push_back(arg);
    }
    const HvlResult r = runHvl(args);
    EXPECT_EQ(r.status, c.status);
    // The folder's name is known only at run time, so the table holds signs where the paths
    // belong. Each search starts again from the front, so the paths themselves must contain
    // neither "@" nor "%".
    std::string err = c.err;
    for (std::size_t at; (at = err.find('@')) != std::string::npos;)
        err.replace(at, 1, source);
    for (std::size_t at; (at = err.find('%')) != std::string::npos;)
        err.replace(at, 1, output);
    EXPECT_EQ(r.err, err);
    // readBytes gives its marker only for a file that cannot be opened, so equality means no
    // output appeared. Where "@" is the output, this still looks at out.hvl, and the comparison
    // below shows that the source was not overwritten.
    if (output != source) {
        EXPECT_EQ(readBytes(output), "<missing " + output + ">");
    }
    if (!c.sourceBytes.empty()) {
        EXPECT_EQ(readBytes(source), c.sourceBytes);
    }
}

const std::string kHtmlHead = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";

// Status 2 goes with a source that is missing or an output that cannot be created, status 1 with
// the other refusals. A source with only a saved search ends like an empty one, since place: links
// are not imported. The source of BothOutputs has no links, yet the message is about the options,
// so these are checked before the links are.
INSTANTIATE_TEST_SUITE_P(
    Sources, HvlImportRefusal,
    testing::Values(
        RefusalCase{"NotABookmarkFile",
                    "Havenlist v.1.0\r\n1\r\nhttps://a.example/\r\n\r\n",
                    {"-o", "%out.hvl"},
                    1,
                    "Not a bookmark file: @\n"},
        RefusalCase{"JsonOfAnotherKind",
                    "{\"name\": \"x\"}",
                    {"-o", "%out.hvl"},
                    1,
                    "Not a bookmark file: @\n"},
        RefusalCase{"NoLinks", kHtmlHead + "</DL><p>\n", {"-o", "%out.hvl"}, 1, "No links in @\n"},
        RefusalCase{"OnlySavedSearches",
                    kHtmlHead + "<DT><A HREF=\"place:sort=8\">Most Visited</A>\n</DL><p>\n",
                    {"-o", "%out.hvl"},
                    1,
                    "No links in @\n"},
        RefusalCase{"CutShort",
                    kHtmlHead +
                        "<DT><A HREF=\"https://a.example/\">A</A>\n<DT><A HREF=\"https://b.ex",
                    {"-o", "%out.hvl"},
                    1,
                    "Cannot read @ to its end (line 4: the file ends inside a quoted attribute "
                    "value); nothing imported\n"},
        RefusalCase{"MissingSource", "", {"-o", "%out.hvl"}, 2, "File not found.\n"},
        RefusalCase{"OutputInAMissingFolder",
                    kHtmlHead + "<DT><A HREF=\"https://a.example/\">A</A>\n</DL>\n",
                    {"-o", "%no-such-folder/out.hvl"},
                    2,
                    "Invalid filename.\n"},
        RefusalCase{"OutputIsTheSource",
                    kHtmlHead + "<DT><A HREF=\"https://a.example/\">A</A>\n</DL>\n",
                    {"-o", "@"},
                    1,
                    "Output is the same file as the source: @\n"},
        RefusalCase{"IntoIsTheSource",
                    kHtmlHead + "<DT><A HREF=\"https://a.example/\">A</A>\n</DL>\n",
                    {"--into", "@"},
                    1,
                    "Output is the same file as the source: @\n"},
        RefusalCase{"BothOutputs",
                    kHtmlHead + "</DL>\n",
                    {"-o", "%a.hvl", "--into", "%b.hvl"},
                    1,
                    "--output excludes --into\nRun with --help for more information.\n"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(HvlExport, WritesHtmlOrXbelAndSaysWhatItSkipped)
{
    WorkDir dir;
    const Entries entries = {
        {"https://a.example/?x=1&y=2", "A & B"}, {"", "no address"}, {"https://b.example/", ""}};
    writeBytes(dir.file("c.hvl"), collectionBytes(entries));

    HvlResult r = runHvl({"export", dir.file("c.hvl"), "-o", dir.file("c.xbel")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Exported 2 links; skipped 1 entry without an address\n");
    // rfind with position 0 can match only at the start, so it tests for a prefix without
    // searching the whole file.
    EXPECT_EQ(readBytes(dir.file("c.xbel")).rfind("<?xml", 0), 0u);

    // The extension picks the format unless --format is given, which wins: a file named .html
    // holds the same bytes as c.xbel.
    r = runHvl({"export", dir.file("c.hvl"), "-o", dir.file("as-xbel.html"), "--format", "xbel"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir.file("as-xbel.html")), readBytes(dir.file("c.xbel")));

    r = runHvl({"export", dir.file("c.hvl"), "-o", dir.file("c.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir.file("c.html")).rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n", 0), 0u);

    // The entry without an address was never exported, so only the first and third come back. The
    // second round writes over back.hvl, so its result must replace the first one's and not add to
    // it.
    for (const char* out : {"c.xbel", "c.html"}) {
        r = runHvl({"import", dir.file(out), "-o", dir.file("back.hvl")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(entriesIn(dir.file("back.hvl")), (Entries{entries[0], entries[2]})) << out;
    }

    const std::string before = readBytes(dir.file("c.hvl"));
    r = runHvl({"export", dir.file("c.hvl"), "-o", dir.file("c.hvl")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Output is the same file as the source: " + dir.file("c.hvl") + "\n");
    EXPECT_EQ(readBytes(dir.file("c.hvl")), before);

    r = runHvl({"export", kData + "/wrong_signature.hvl", "-o", dir.file("w.html")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Incorrect File Version !\n");
}

// Export then import gives the entries back, 100,000 of them, also where cells hold bytes that
// are not UTF-8, NUL and control characters (back as the stated rules say, every later entry
// intact); entries without an address are the ones left out.
TEST(HvlExport, ImportAfterExportGivesTheEntriesBack)
{
    constexpr int kEntries = 100'000;
    // The entries list is what goes into the collection; expected is what must come back, without
    // the entries that have no address and with the changed remarks.
    Entries entries, expected;
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i);
        std::string web = "https://site" + n + ".example.com/?q=" + n + "&r=<" + n + ">";
        std::string remark = "Entry " + n + " \"quoted\" & 'single'";
        std::string back = remark;
        // The first five remainders pick the special entries, spread through the whole list so
        // that ordinary entries follow each of them. Remainder 1 is a NUL, 2 a byte that is not
        // UTF-8, 3 two control characters, 4 a line feed and 5 an empty address.
        if (i % 997 == 1) {
            // The length is given because a plain literal would end at the NUL: 3 letters, the NUL
            // and 7 more characters make 11.
            remark = std::string("NUL\0inside ", 11) + n;
            back = "NUL\u2400inside " + n;
        } else if (i % 997 == 2) {
            remark = "caf\xE9 " + n;
            back = "caf\u00e9 " + n;
        } else if (i % 997 == 3) {
            remark = "bell\x07 escape\x1B " + n;
            // Control characters come back as the visible symbol at U+2400 plus their code: 0x07
            // gives U+2407, 0x1B gives U+241B, and the NUL above U+2400.
            back = "bell\u2407 escape\u241b " + n;
        } else if (i % 997 == 4) {
            // Cells in a collection end with CR LF, so a lone line feed stays part of the remark.
            remark = "line\nfeed " + n;
            back = "line feed " + n; // as a browser shows the title
        } else if (i % 997 == 5) {
            web.clear();
        }
        entries.emplace_back(web, remark);
        if (!web.empty())
            expected.emplace_back(web, back);
    }
    WorkDir dir;
    writeBytes(dir.file("big.hvl"), collectionBytes(entries));
    for (const char* out : {"big.html", "big.xbel"}) {
        const HvlResult exported = runHvl({"export", dir.file("big.hvl"), "-o", dir.file(out)});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const HvlResult imported = runHvl({"import", dir.file(out), "-o", dir.file("back.hvl")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // Remainder 5 occurs for i = 5, 1002 and so on up to 99,705, which is 101 entries, and
        // 100,000 less 101 is 99,899. Nothing is reported as skipped here because the export had
        // already left those entries out.
        EXPECT_EQ(imported.err, "Imported 99,899 links from 1 file\n");
        EXPECT_EQ(entriesIn(dir.file("back.hvl")), expected) << out;
    }
}

} // namespace
