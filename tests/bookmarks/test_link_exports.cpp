/*
 * Checks the reading of link exports in CSV and JSON into the same kind of list as other bookmark
 * files. Most tests hand raw bytes to readBookmarkBytes, which gets no file name or format; a few
 * call readLinkCsv or readLinkListJson directly. Results are flattened with linksOf and compared
 * with written-out or generated links. Failures come in two kinds that the tests keep apart:
 * DamagedBookmarkFile for a broken record or document, NotBookmarkFile for input that is no list
 * of links.
 */
#include "bench/BookmarkSources.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/LinkCsvReader.h"
#include "bookmarks/LinkListJsonReader.h"
#include "support/GeneratedLinks.h"

#include <gtest/gtest.h>

#include <string>

using havenlist::pinboardJson;
using havenlist::raindropCsv;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkBytes;
using havenlist::bookmarks::readLinkCsv;
using havenlist::bookmarks::readLinkListJson;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::bookmarks::SourceInput;
using havenlist::test::expectedInFolders;
using havenlist::test::fixture;
using havenlist::test::generatedLinks;
using havenlist::test::Link;
using havenlist::test::Links;
using havenlist::test::linksOf;

namespace {

struct ExportCase {
    const char* file;
    SourceFormat format;
    Links links;
};

class ServiceExport : public testing::TestWithParam<ExportCase> {};

// Each service's export as it writes it: the address, title and folder columns or fields by
// their names, whatever else the records hold.
TEST_P(ServiceExport, ReadsEveryLinkWithTitleAndFolder)
{
    const ExportCase& c = GetParam();
    const std::string bytes = fixture(c.file);
    // Checked apart from the reading below, so a failure shows whether recognition or the reader
    // went wrong.
    EXPECT_EQ(recogniseSource(bytes), c.format);
    EXPECT_EQ(linksOf(readBookmarkBytes(bytes)), c.links);
}

// Services without folders give an empty path, and a nested one is joined by a slash, as in
// "Design/Inspiration". An untitled link is kept with an empty title.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceExport,
    testing::Values(
        // With a byte-order mark, CRLF, quoted commas and quotes, no title.
        ExportCase{
            "pocket.csv",
            SourceFormat::LinkCsv,
            {
                {"https://www.mozilla.org/firefox/", "Firefox, the browser", ""},
                {"https://bread.example.org/recipe?id=1&lang=en", "The \"best\" bread recipe", ""},
                {"https://lines.example.net/", "A title on one line", ""},
                {"https://untitled.example.com/", "", ""},
            }},
        // Capitalised names, a folder column, a selection over two lines, a byte of Windows-1252.
        ExportCase{
            "instapaper.csv",
            SourceFormat::LinkCsv,
            {
                {"https://www.example.com/long-read", "A long read about reading", "Unread"},
                {"https://news.example.org/story/42", "Story 42: \"quoted\" words", "Archive"},
                {"https://blog.example.net/caf%C3%A9", "Caf\u00e9 culture", "Unread"},
                {"https://starred.example.com/", "Starred one", "Starred"},
            }},
        ExportCase{
            "raindrop.csv",
            SourceFormat::LinkCsv,
            {
                {"https://raindrop.io/", "Raindrop.io \u2014 all-in-one bookmark manager", "Tools"},
                {"https://design.example.com/systems", "Design systems, a gallery",
                 "Design/Inspiration"},
                {"https://unsorted.example.org/", "Unsorted find", "Unsorted"},
            }},
        ExportCase{"pinboard.json",
                   SourceFormat::LinkListJson,
                   {
                       {"https://pinboard.in/", "Pinboard - bookmarks for introverts", ""},
                       {"https://example.org/search?q=fish&lang=en",
                        "Fish & Chips <best> \"recipes\"", ""},
                       {"https://ja.wikipedia.org/wiki/%E6%9D%B1%E4%BA%AC",
                        "\u6771\u4eac \u2014 Wikipedia", ""},
                   }},
        // "url" with "title" (or "uri" with "name"); fields of nested objects and items that are no
        // objects are passed over.
        ExportCase{"delicious.json",
                   SourceFormat::LinkListJson,
                   {
                       {"https://del.icio.us/", "Delicious", "Archive"},
                       {"https://www.example.com/a?b=1&c=2", "Example with a query", ""},
                       {"https://uri.example.net/", "Named by name", ""},
                   }}),
    [](const testing::TestParamInfo<ExportCase>& info) {
        std::string name = info.param.file;
        // GoogleTest allows no dot in a parameter's name, so "pocket.csv" becomes "pocket_csv".
        // Keeping the extension tells apart two exports of one service. Every file name here needs
        // a dot, because replace throws when find returns npos.
        return name.replace(name.find('.'), 1, "_");
    });

TEST(LinkExports, ReadAHundredThousandLinks)
{
    const auto links = generatedLinks(100'000);
    // The writer and the expectation must get the same number of links per folder, here 1,000, or
    // the folder names would not agree.
    EXPECT_EQ(linksOf(readBookmarkBytes(raindropCsv(links, 1000))),
              expectedInFolders(links, 1000, ""));
    // The JSON written here carries no folders, so the same links are expected with their folders
    // cleared.
    Links flat = expectedInFolders(links, 1000, "");
    for (Link& link : flat)
        link.folder.clear();
    EXPECT_EQ(linksOf(readBookmarkBytes(pinboardJson(links))), flat);
}

TEST(LinkExports, TakeTheFirstNamedColumnOrField)
{
    const Links csv = {{"https://a.example/", "T", ""}};
    // Header names match whatever their case. Title wins although Name stands before it, so
    // position does not decide between those two columns; the address comes from HREF, not url.
    EXPECT_EQ(linksOf(readLinkCsv(
                  SourceInput{"Name,HREF,Title,url\nN,https://a.example/,T,https://b.example/\n"})),
              csv);
    const Links json = {{"https://a.example/", "T", ""}};
    // Here url wins over href, the reverse of the CSV case, and title over name. Both winners
    // stand after the fields they beat, so the order within the object does not decide.
    EXPECT_EQ(
        linksOf(readLinkListJson(SourceInput{
            R"([{"href":"https://b.example/","name":"N","url":"https://a.example/","title":"T"}])"})),
        json);
}

struct DamageCase {
    const char* name;
    std::string bytes;
};

class DamagedExport : public testing::TestWithParam<DamageCase> {};

// A record or document cut short or out of shape is no partial success.
TEST_P(DamagedExport, IsRefused)
{
    // The damage must leave the format recognisable, since the bytes go through the general entry
    // point. An exception of another type, such as NotBookmarkFile, fails the test.
    EXPECT_THROW(readBookmarkBytes(GetParam().bytes), DamagedBookmarkFile);
}

// The first CSV case opens a quote that runs to the end of the file; the next two have a quote
// where none may stand and text after a closing one. JsonCutShort holds one complete record before
// the cut, and it too must not be returned. JsonTrailingText is a complete array followed by more
// text.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DamagedExport,
    testing::Values(
        DamageCase{"CsvEndsInsideAQuotedField", "url,title\nhttps://a.example/,\"never closed\n"},
        DamageCase{"CsvQuoteInsideAnUnquotedField", "url,title\nhttps://a.example/,say \"hi\"\n"},
        DamageCase{"CsvTextAfterAClosingQuote", "url,title\nhttps://a.example/,\"a\"b\n"},
        DamageCase{"JsonCutShort",
                   R"([{"href":"https://a.example/","description":"A"},{"href":"https://b.ex)"},
        DamageCase{"JsonTrailingText", R"([{"url":"https://a.example/"}] and more)"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(LinkExports, RefuseFilesThatAreNoExports)
{
    // Well-formed CSV, but neither column names an address; a "name" column alone does not make a
    // list of links.
    EXPECT_THROW(readLinkCsv(SourceInput{"name,size\nfile,12\n"}), NotBookmarkFile);
    // A valid link as a single object, without the array of records around it, does not count as
    // an export.
    EXPECT_THROW(readLinkListJson(SourceInput{R"({"url":"https://a.example/"})"}), NotBookmarkFile);
}

} // namespace
