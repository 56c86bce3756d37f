// The rules every reader's text follows, format by format, on files shaped as their programs
// write them: byte-order marks, character set labels, escapes and numbers that only browsers
// take, addresses without blanks around them, titles as browsers show them, and bookmarks
// without an address left out and counted.
#include "bench/BookmarkSources.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/ChromiumJsonReader.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "bookmarks/SafariPlistReader.h"
#include "bookmarks/XbelReader.h"
#include "collection/support/TempDir.h"
#include "support/BookmarkTestSupport.h"
#include "support/GeneratedLinks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

using havenlist::CellTable;
using havenlist::bookmarks::BookmarkList;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::readBookmarkBytes;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::readChromiumJson;
using havenlist::bookmarks::readNetscapeHtml;
using havenlist::bookmarks::readSafariXmlPlist;
using havenlist::bookmarks::readXbel;
using havenlist::test::fixture;
using havenlist::test::generatedLinks;
using havenlist::test::Links;
using havenlist::test::linksOf;
using havenlist::test::TempDir;

namespace {

// The three bytes of the UTF-8 byte-order mark.
const std::string kMark = "\xEF\xBB\xBF";

// The temporary stream is destroyed at the end of the statement, so the file is closed and
// complete when this returns. A file already there is replaced.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the text as a JSON string, quotes included. Only the quote, the backslash and three
// control characters are escaped; other bytes, UTF-8 among them, pass as they are, so the text
// must hold no further control characters.
std::string jsonText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// Escapes what would end element text or a double-quoted attribute. The single pass never sees its
// own output, so an ampersand is not escaped twice: a<b&c becomes a&lt;b&amp;c.
std::string xmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A Chromium "Bookmarks" file whose bookmark bar holds `nodes` (JSON objects, comma-separated).
std::string chromiumFile(const std::string& nodes)
{
    // Links placed directly in `nodes` are read with the folder "Bookmarks bar", which the
    // expected lists of the tests below repeat.
    return "{\n   \"checksum\": \"0\",\n   \"roots\": {\n      \"bookmark_bar\": {\n"
           "         \"children\": [ " +
           nodes +
           " ],\n         \"name\": \"Bookmarks bar\",\n         \"type\": \"folder\"\n      }\n"
           "   },\n   \"version\": 1\n}\n";
}

// Both arguments are JSON as it will stand in the file, with their quotes, so a test can pass
// escapes that no plain text would produce. Plain text goes through jsonText first.
std::string chromiumLink(const std::string& name, const std::string& url)
{
    return "{ \"date_added\": \"13340000000000000\", \"guid\": \"0f\", \"id\": \"5\", \"name\": " +
           name + ", \"type\": \"url\", \"url\": " + url + " }";
}

// ---- A leading byte-order mark, in every text format.

struct MarkCase {
    const char* name;
    // A function, so that fixtures are loaded and the large files generated when the test runs and
    // not while the cases are being registered.
    std::function<std::string()> bytes;
};

class ByteOrderMark : public testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMark, IsReadPastInEveryTextFormat)
{
    std::string bytes = GetParam().bytes();
    // Without this a fixture that already begins with the mark would get two in the marked file,
    // and its plain file would not be plain.
    if (bytes.starts_with(kMark)) // as Pocket writes it
        bytes.erase(0, kMark.size());
    TempDir dir;
    writeFile(dir.file("plain"), bytes);
    writeFile(dir.file("marked"), kMark + bytes);
    const Links plain = linksOf(readBookmarkSource(dir.file("plain")));
    // Two empty lists would compare equal, so the unmarked file must yield links before the
    // comparisons mean anything.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(linksOf(readBookmarkSource(dir.file("marked"))), plain);
    EXPECT_EQ(linksOf(readBookmarkBytes(kMark + bytes)), plain);
}

// Built at the first call and then shared by the four large cases, which would otherwise each
// generate the 100,000 links again. Column 0 holds the address and column 1 the title.
const CellTable& manyLinks()
{
    static const CellTable links = generatedLinks(100'000);
    return links;
}

// The arguments of cell are column, then row: the title at (1, i) becomes the name and the address
// at (0, i) the url.
std::string largeChromiumFile()
{
    std::string nodes;
    for (int i = 0; i < manyLinks().rowCount(); ++i)
        nodes += (i ? ",\n" : "") +
                 chromiumLink(jsonText(manyLinks().cell(1, i)), jsonText(manyLinks().cell(0, i)));
    return chromiumFile(nodes);
}

// Formats that appear both small and large are tried with a file of a few links and with one of
// 100,000, so the mark is also tested where a file is long enough to be read in several pieces.
INSTANTIATE_TEST_SUITE_P(
    Formats, ByteOrderMark,
    testing::Values(MarkCase{"NetscapeHtml", [] { return fixture("firefox.html"); }},
                    MarkCase{"HtmlWithoutDoctype", [] { return fixture("google_bookmarks.html"); }},
                    MarkCase{"Xbel", [] { return fixture("desktop.xbel"); }},
                    MarkCase{"ChromiumJson", [] { return fixture("chromium_bookmarks.json"); }},
                    MarkCase{"LargeChromiumJson", largeChromiumFile},
                    MarkCase{"FirefoxJson", [] { return fixture("firefox_backup.json"); }},
                    MarkCase{"LargeFirefoxJson",
                             [] { return havenlist::firefoxBackupJson(manyLinks(), 1000); }},
                    MarkCase{"Csv", [] { return fixture("pocket.csv"); }},
                    MarkCase{"LargeCsv", [] { return havenlist::raindropCsv(manyLinks(), 1000); }},
                    MarkCase{"LinkListJson", [] { return fixture("pinboard.json"); }},
                    MarkCase{"LargeLinkListJson",
                             [] { return havenlist::pinboardJson(manyLinks()); }},
                    MarkCase{"XmlPlist", [] { return fixture("safari_bookmarks.plist"); }}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// Here the source is a directory. The shortcut holds no title, so it comes from the file's name:
// Marked.url gives "Marked".
TEST(ByteOrderMark, IsReadPastInAnInternetShortcut)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("Favorites").c_str(), 0700), 0);
    writeFile(dir.file("Favorites/Marked.url"),
              kMark + "[InternetShortcut]\r\nURL=https://marked.example/\r\n");
    EXPECT_EQ(linksOf(readBookmarkSource(dir.file("Favorites"))),
              (Links{{"https://marked.example/", "Marked", ""}}));
}

// After the mark, bytes that are not UTF-8 are still read by the rule (as Windows-1252).
TEST(ByteOrderMark, LeavesBytesThatAreNotUtf8ToTheRule)
{
    // The title mixes both kinds of bytes: E9 before a blank is no valid UTF-8 and reads as é,
    // while E2 82 AC is valid and stays the euro sign. The choice is thus made sequence by
    // sequence, not once for the whole file.
    const std::string html = kMark + "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                                     "<DT><A HREF=\"https://a.example/\">caf\xE9 \xE2\x82\xAC</A>\n"
                                     "</DL><p>\n";
    EXPECT_EQ(linksOf(readNetscapeHtml(html)),
              (Links{{"https://a.example/", "caf\u00e9 \u20ac", ""}}));
}

// ---- JSON escapes and numbers that JavaScript writes and browsers read.

struct JsonTextCase {
    const char* name;
    std::string written; // a title as the file writes it, quotes and escapes included
    std::string read;
};

class JsonEscape : public testing::TestWithParam<JsonTextCase> {};

// Puts the same written title into a Chromium file, a link list and a Firefox backup, so that the
// three readers must agree on it.
TEST_P(JsonEscape, ReadsAsBrowsersDo)
{
    const std::string link = "\"https://a.example/\"";
    const std::string title = GetParam().written;
    const Links expected{{"https://a.example/", GetParam().read, ""}};
    // The Chromium link lies in the folder "Bookmarks bar", which `expected` does not have, so
    // only the title is compared. at(0) throws on an empty list, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(linksOf(readBookmarkBytes(chromiumFile(chromiumLink(title, link)))).at(0).title,
              GetParam().read);
    EXPECT_EQ(linksOf(readBookmarkBytes("[{\"description\": " + title + ", \"href\": " + link +
                                        ", \"shared\": \"no\"}]")),
              expected);
    EXPECT_EQ(linksOf(readBookmarkBytes(
                          "{\"guid\":\"root________\",\"title\":\"\",\"type\":\"text/"
                          "x-moz-place-container\",\"root\":\"placesRoot\",\"children\":[{\"guid\":"
                          "\"abcdefghijkl\",\"title\":" +
                          title + ",\"type\":\"text/x-moz-place\",\"uri\":" + link + "}]}"))
                  .at(0)
                  .title,
              GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, JsonEscape,
    testing::Values(
        JsonTextCase{"LoneHighSurrogate", R"("a\ud800b")", "a\uFFFDb"},
        JsonTextCase{"LoneLowSurrogate", R"("a\uDC00b")", "a\uFFFDb"},
        JsonTextCase{"HighSurrogateAtTheEnd", R"("cut \ud83d")", "cut \uFFFD"},
        JsonTextCase{"HighSurrogateBeforeAnotherEscape", R"("\ud83d\u0041")", "\uFFFDA"},
        JsonTextCase{"TwoHighsThenALow", R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
        JsonTextCase{"APairStaysWhole", R"("\ud83d\ude00!")", "\U0001F600!"},
        JsonTextCase{"AnEscapedBackslashIsNoEscape", R"("\\ud800")", "\\ud800"},
        JsonTextCase{"ABackslashThenALoneSurrogate", R"("\\\ud800")", "\\\uFFFD"},
        JsonTextCase{"NumbersInATitleStay", R"("1e400 and 1e4000")", "1e400 and 1e4000"}),
    [](const testing::TestParamInfo<JsonTextCase>& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    // Pasted into the JSON without quotes, exactly as written.
    std::string number;
};

class NumberOutOfRange : public testing::TestWithParam<NumberCase> {};

// The number stands where no bookmark data is taken from: an id, a nested array and a time. The
// link must come out whole even when a double cannot hold the value.
TEST_P(NumberOutOfRange, InAFieldNobodyReadsDoesNotMatter)
{
    const std::string& n = GetParam().number;
    const Links expected{{"https://a.example/", "A", "Bookmarks bar"}};
    const std::string node =
        "{ \"date_added\": \"1\", \"id\": " + n + ", \"meta_info\": {\"n\": [" + n + ", " + n +
        "]}, \"name\": \"A\", \"type\": \"url\", \"url\": " + "\"https://a.example/\" }";
    EXPECT_EQ(linksOf(readBookmarkBytes(chromiumFile(node))), expected);
    EXPECT_EQ(linksOf(readBookmarkBytes("[{\"href\": \"https://a.example/\", \"time\": " + n +
                                        ", \"description\": \"A\"}]")),
              (Links{{"https://a.example/", "A", ""}}));
}

// A double ends near 1.8e308, so 1e400 is past it and 1e-99999 is too small for it. The length of
// the exponent proves nothing: 2e00000000400 is simply 2e400. LargestDouble is the neighbour that
// still fits.
INSTANTIATE_TEST_SUITE_P(Numbers, NumberOutOfRange,
                         testing::Values(NumberCase{"ExponentPastADouble", "1e400"},
                                         NumberCase{"NegativeExponentPastADouble", "-1.5E+999"},
                                         NumberCase{"ExponentWithLeadingZeros", "2e00000000400"},
                                         NumberCase{"FourHundredDigits", std::string(400, '9')},
                                         NumberCase{"FourHundredDigitsWithAFraction",
                                                    "-" + std::string(400, '7') + ".25e10"},
                                         NumberCase{"TinyExponent", "1e-99999"},
                                         NumberCase{"LargestDouble", "1.7976931348623157e308"}),
                         [](const testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// Tolerance covers the size of a number, not its grammar: a leading zero, a missing digit or a
// second fraction still makes the file damaged. The reader is called directly, so recognition has
// no part in the refusal.
TEST(NumberOutOfRange, MalformedNumbersAreStillRefused)
{
    for (const std::string n : {"01", "1.", "-", "1e", "1e+", ".5", "1.5.5"}) {
        const std::string node = "{ \"id\": " + n + ", \"name\": \"A\", \"type\": \"url\", " +
                                 "\"url\": \"https://a.example/\" }";
        EXPECT_THROW(readChromiumJson(chromiumFile(node)), DamagedBookmarkFile) << n;
    }
}

// Escapes and numbers that straddle the blocks a large file is read in.
TEST(JsonEscape, AreReadAlikeWhereverTheFileBreaksIntoBlocks)
{
    std::string nodes;
    Links expected;
    // The mantissa has 300 to 312 digits and the exponent 3 to 7, and as 13 and 5 share no factor
    // the pair of lengths repeats only after 65 entries. Block ends therefore fall at ever
    // different places within the numbers and escapes.
    for (int i = 0; i < 20'000; ++i) {
        const std::string n = std::to_string(i);
        nodes += (i ? ",\n" : "") + std::string("{ \"id\": ") + std::string(300 + i % 13, '1') +
                 "e" + std::string(3 + i % 5, '4') + ", \"name\": \"Page " + n +
                 " \\ud800\\ud83d\\ude00\", \"type\": \"url\", \"url\": \"https://s" + n +
                 ".example/\" }";
        // The file holds a lone high half followed by a whole pair, so one U+FFFD and one U+1F600
        // are due in every title.
        expected.push_back(
            {"https://s" + n + ".example/", "Page " + n + " \uFFFD\U0001F600", "Bookmarks bar"});
    }
    const std::string json = chromiumFile(nodes);
    // Keeps the test from passing on a file too short to be cut often: fifty times 64 KB is
    // 3,276,800 bytes, while 20,000 entries with at least 300 digits each exceed 6 million.
    ASSERT_GT(json.size(), 50u * 64 * 1024);
    TempDir dir;
    writeFile(dir.file("Bookmarks"), json);
    EXPECT_EQ(linksOf(readBookmarkSource(dir.file("Bookmarks"))), expected);
}

// The same, the file handed over one byte at a time: an escape or a number cut anywhere.
TEST(JsonEscape, AreReadAlikeWhenEveryByteComesAlone)
{
    const std::string json = chromiumFile(
        chromiumLink(R"("a\ud800\ud83d\ude00\\ud800 \ud83d\u0041 \uDC00")",
                     R"("https://a.example/")") +
        ", { \"id\": " + std::string(400, '9') +
        "e0000999, \"name\": \"b\", \"type\": \"url\", \"url\": \"https://b.example/\" }");
    std::size_t at = 0;
    // Ignores the room it is offered and hands over a single byte per call, then 0 once `at`
    // reaches the end. `at` is captured by reference, so it must outlive the reader's calls.
    const havenlist::bookmarks::ReadMore byByte = [&](char* into, std::size_t) {
        if (at == json.size())
            return std::size_t{0};
        *into = json[at++];
        return std::size_t{1};
    };
    EXPECT_EQ(
        linksOf(readChromiumJson("", byByte, json.size())),
        (Links{{"https://a.example/", "a\uFFFD\U0001F600\\ud800 \uFFFDA \uFFFD", "Bookmarks bar"},
               {"https://b.example/", "b", "Bookmarks bar"}}));
}

// ---- Character set labels that an 8-bit file cannot be in, and labels that are no labels.

struct LabelCase {
    const char* name;
    std::string head;  // what comes before the folder list
    // Raw bytes in whatever encoding the case is about; `read` is the same title in UTF-8.
    std::string title; // the title's bytes
    std::string read;
};

class HtmlCharset : public testing::TestWithParam<LabelCase> {};

TEST_P(HtmlCharset, IsTakenFromARealMetaTagThatFitsTheFile)
{
    const std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + GetParam().head +
                             "\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                             "    <DT><A HREF=\"https://a.example/\" ADD_DATE=\"1\">" +
                             GetParam().title + "</A>\n</DL><p>\n";
    EXPECT_EQ(linksOf(readNetscapeHtml(html)),
              (Links{{"https://a.example/", GetParam().read, ""}}));
}

// The long form of the label. Cases that need the short form, an attribute of its own, write it
// out themselves.
std::string meta(const std::string& charset)
{
    return "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + charset + "\">";
}

// A file whose tags can be read byte by byte cannot be UTF-16, so such a label is passed over and
// C3 A9 reads as é. The UTF-7 case would show obedience at once, since there +- stands for a
// single plus sign. A windows-1251 label in a real meta tag does count: CC EE becomes two Cyrillic
// letters. In a comment, in the title's text or on a LINK tag it does not, or é would come out as
// two characters.
INSTANTIATE_TEST_SUITE_P(
    Labels, HtmlCharset,
    testing::Values(
        LabelCase{"Utf16", meta("UTF-16"), "Caf\xC3\xA9 \xE6\x9D\xB1", "Caf\u00e9 \u6771"},
        LabelCase{"Utf16Le", "<meta charset=\"utf-16le\">", "Caf\xC3\xA9", "Caf\u00e9"},
        LabelCase{"Utf16Be", meta("UTF-16BE"), "Caf\xC3\xA9", "Caf\u00e9"},
        LabelCase{"Utf32", meta("UTF-32"), "Caf\xC3\xA9", "Caf\u00e9"},
        LabelCase{"Utf7", meta("UTF-7"), "a+-b Caf\xC3\xA9", "a+-b Caf\u00e9"},
        LabelCase{"Ucs2", meta("ISO-10646-UCS-2"), "Caf\xC3\xA9", "Caf\u00e9"},
        LabelCase{"AnotherCharsetIsObeyed", meta("windows-1251"), "\xCC\xEE\xF1\xEA\xE2\xE0",
                  "\u041c\u043e\u0441\u043a\u0432\u0430"},
        LabelCase{"InAComment", "<!-- <META charset=\"windows-1251\"> -->", "Caf\xC3\xA9",
                  "Caf\u00e9"},
        LabelCase{"InACommentBeforeARealOne",
                  "<!-- saved as <meta charset=koi8-r> --> " + meta("windows-1251"), "\xCC\xEE",
                  "\u041c\u043e"},
        LabelCase{"InATitleThatIsNoTag", "<TITLE>charset=windows-1251</TITLE>", "Caf\xC3\xA9",
                  "Caf\u00e9"},
        LabelCase{"OnAnotherTag", "<LINK charset=\"windows-1251\">", "Caf\xC3\xA9", "Caf\u00e9"}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

class XmlCharset : public testing::TestWithParam<std::string> {};

TEST_P(XmlCharset, NamingUnicodeOnAnEightBitFileReadsAsUtf8)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"" + GetParam() + "\"?>\n";
    const std::string xbel =
        declaration +
        "<!DOCTYPE xbel PUBLIC \"+//IDN python.org//DTD XML Bookmark Exchange Language "
        "1.0//EN//XML\" "
        "\"http://pyxml.sourceforge.net/topics/dtds/xbel.dtd\">\n<xbel version=\"1.0\">\n"
        "  <bookmark href=\"https://a.example/\"><title>Caf\xC3\xA9</title></bookmark>\n</xbel>\n";
    EXPECT_EQ(linksOf(readXbel(xbel)), (Links{{"https://a.example/", "Caf\u00e9", ""}}));
    std::string plist = fixture("safari_bookmarks.plist");
    // Replaces the fixture's first line, newline included, by the declaration under test. This
    // relies on the fixture having its XML declaration alone on that line.
    plist.replace(0, plist.find('\n') + 1, declaration);
    // The untouched fixture serves as the expectation, so its links need not be repeated here.
    EXPECT_EQ(linksOf(readSafariXmlPlist(plist)),
              linksOf(readSafariXmlPlist(fixture("safari_bookmarks.plist"))));
}

// No name function is given, so the tests are numbered; labels with hyphens would not be valid
// test names.
INSTANTIATE_TEST_SUITE_P(Labels, XmlCharset,
                         testing::Values("UTF-16", "utf-16le", "UTF-32", "UTF-7", "UCS-2"));

// The counterpart of the test above: this label can be true of the file, so the single byte E9 is
// read as é by it.
TEST(XmlCharset, AnEightBitLabelIsObeyed)
{
    const std::string xbel =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xbel version=\"1.0\">"
        "<bookmark href=\"https://a.example/\"><title>Caf\xE9</title>"
        "</bookmark></xbel>\n";
    EXPECT_EQ(linksOf(readXbel(xbel)), (Links{{"https://a.example/", "Caf\u00e9", ""}}));
}

// ---- Addresses and titles as browsers show them, and bookmarks without an address.

// One bookmark file of each format, its links in one folder.
struct Format {
    const char* name;
    // Takes plain text and is itself responsible for escaping it as its format demands. Only the
    // address and title of each link are written; the folder comes from the second argument and is
    // the same for all.
    std::function<std::string(const Links&, const std::string& folder)> write;
};

// Every writer is combined with every ShownCase, so a format added here is tested against all the
// rules at once.
const Format kFormats[] = {
    {"NetscapeHtml",
     [](const Links& links, const std::string& folder) {
         // Text goes into the HTML as it is, unlike in the other writers, so the cases must not
         // use quotes, ampersands or angle brackets.
         std::string s = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + meta("UTF-8") +
                         "\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n    <DT><H3>" +
                         folder + "</H3>\n    <DL><p>\n";
         for (const auto& l : links)
             s += "        <DT><A HREF=\"" + l.address + "\" ADD_DATE=\"1\">" + l.title + "</A>\n";
         return s + "    </DL><p>\n</DL><p>\n";
     }},
    {"Xbel",
     [](const Links& links, const std::string& folder) {
         std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n"
                         "<folder><title>" +
                         xmlText(folder) + "</title>\n";
         for (const auto& l : links)
             s += "  <bookmark href=\"" + xmlText(l.address) + "\"><title>" + xmlText(l.title) +
                  "</title></bookmark>\n";
         return s + "</folder></xbel>\n";
     }},
    {"ChromiumJson",
     [](const Links& links, const std::string& folder) {
         std::string nodes;
         for (const auto& l : links)
             nodes +=
                 (nodes.empty() ? "" : ", ") + chromiumLink(jsonText(l.title), jsonText(l.address));
         // The folder is nested in the bookmark bar, so its path has more than one part. The test
         // therefore looks only at the last.
         return chromiumFile("{ \"children\": [ " + nodes + " ], \"name\": " + jsonText(folder) +
                             ", \"type\": \"folder\" }");
     }},
    {"FirefoxJson",
     [](const Links& links, const std::string& folder) {
         std::string nodes;
         for (const auto& l : links)
             nodes += std::string(nodes.empty() ? "" : ",") +
                      "{\"guid\":\"abcdefghijkl\",\"title\":" + jsonText(l.title) +
                      ",\"index\":0,\"dateAdded\":1700000000000000,\"id\":9,\"typeCode\":1,"
                      "\"type\":\"text/x-moz-place\",\"uri\":" +
                      jsonText(l.address) + "}";
         return "{\"guid\":\"root________\",\"title\":\"\",\"index\":0,\"id\":1,\"typeCode\":2,"
                "\"type\":\"text/x-moz-place-container\",\"root\":\"placesRoot\",\"children\":["
                "{\"guid\":\"folder123456\",\"title\":" +
                jsonText(folder) +
                ",\"index\":0,\"id\":2,\"typeCode\":2,\"type\":\"text/x-moz-place-container\","
                "\"children\":[" +
                nodes + "]}]}";
     }},
    {"Csv",
     [](const Links& links, const std::string& folder) {
         // CSV escapes a quote by doubling it, so a"b becomes "a""b". Quoting each text also lets
         // the line breaks in the cases stay inside a field instead of ending the row.
         auto quoted = [](const std::string& t) {
             std::string s = "\"";
             for (const char c : t)
                 s += c == '"' ? std::string("\"\"") : std::string(1, c);
             return s + "\"";
         };
         std::string s = "URL,Title,Selection,Folder,Timestamp\r\n";
         // The two commas in a row leave the Selection column empty; without them the folder would
         // land under the wrong heading.
         for (const auto& l : links)
             s += quoted(l.address) + "," + quoted(l.title) + ",," + quoted(folder) + ",1\r\n";
         return s;
     }},
    {"LinkListJson",
     [](const Links& links, const std::string& folder) {
         std::string s = "[";
         // The text starts as a single bracket, so a size above 1 means that an entry is already
         // there and a comma is due.
         for (const auto& l : links)
             s += std::string(s.size() > 1 ? "," : "") + "{\"href\":" + jsonText(l.address) +
                  ",\"description\":" + jsonText(l.title) + ",\"folder\":" + jsonText(folder) +
                  ",\"toread\":\"no\"}";
         return s + "]";
     }},
    {"XmlPlist",
     [](const Links& links, const std::string& folder) {
         // An outer list holds one inner list with the links. Each dictionary writes its title and
         // type after its children, so a reader cannot count on knowing a folder's name when it
         // meets the links.
         std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                         "<dict><key>Children</key><array><dict><key>Children</key><array>\n";
         for (const auto& l : links)
             s += "<dict><key>URIDictionary</key><dict><key>title</key><string>" +
                  xmlText(l.title) + "</string></dict><key>URLString</key><string>" +
                  xmlText(l.address) +
                  "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string>"
                  "</dict>\n";
         return s + "</array><key>Title</key><string>" + xmlText(folder) +
                "</string><key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict>"
                "</array><key>Title</key><string></string><key>WebBookmarkFileVersion</key>"
                "<integer>1</integer><key>WebBookmarkType</key><string>WebBookmarkTypeList"
                "</string></dict></plist>\n";
     }},
};

struct ShownCase {
    const char* name;
    Links written; // folder unused
    Links read;    // folder unused
    // How many of the written bookmarks must be left out and counted because their address is
    // empty or only blanks.
    std::size_t withoutAddress;
};

// The blanks at both ends go and the run of blank, tab, blank between the words becomes one blank.
const std::string kFolderWritten = "\n   Work \t stuff\n  ";
const std::string kFolderShown = "Work stuff";

class ShownText : public testing::TestWithParam<std::tuple<Format, ShownCase>> {};

TEST_P(ShownText, FollowsTheBrowsersRulesInEveryFormat)
{
    const auto& [format, c] = GetParam();
    const BookmarkList list = readBookmarkBytes(format.write(c.written, kFolderWritten));
    Links read;
    for (std::size_t i = 0; i < list.size(); ++i) {
        read.push_back({std::string(list.address(i)), std::string(list.title(i)), ""});
        // Formats differ in what lies above the folder, so only the last part of the path is
        // compared. Where there is no slash, rfind gives npos, and npos + 1 wraps to 0, which
        // keeps the whole path.
        const std::string folder = list.folderPath(list.folder(i));
        EXPECT_EQ(folder.substr(folder.rfind('/') + 1), kFolderShown);
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(list.withoutAddress, c.withoutAddress);
}

// Seven formats times three cases make 21 tests. Blanks inside an address stay, as in "a b", and
// only those around it go. In a title the no-break space C2 A0 is kept even at the ends, where
// ordinary white space is removed.
INSTANTIATE_TEST_SUITE_P(
    Formats, ShownText,
    testing::Combine(
        testing::ValuesIn(kFormats),
        testing::Values(
            ShownCase{
                "BlanksAroundAnAddress",
                {{"  https://s.example/  ", "S", ""}, {"\n\thttps://t.example/a b\n", "T", ""}},
                {{"https://s.example/", "S", ""}, {"https://t.example/a b", "T", ""}},
                0},
            ShownCase{"WhiteSpaceInATitle",
                      {{"https://a.example/", "  Two\n\nlines\tand  blanks ", ""},
                       {"https://b.example/", "\xC2\xA0kept\xC2\xA0", ""}},
                      {{"https://a.example/", "Two lines and blanks", ""},
                       {"https://b.example/", "\xC2\xA0kept\xC2\xA0", ""}},
                      0},
            ShownCase{"WithoutAnAddress",
                      {{"https://a.example/", "A", ""},
                       {"", "Nothing", ""},
                       {" \n ", "Only blanks", ""},
                       {"https://b.example/", "B", ""}},
                      {{"https://a.example/", "A", ""}, {"https://b.example/", "B", ""}},
                      2})),
    [](const testing::TestParamInfo<std::tuple<Format, ShownCase>>& info) {
        // Joins both names, as in Xbel_WithoutAnAddress, because neither is unique by itself among
        // the combinations.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(ShownText, AnInternetShortcutWithoutAnAddressIsCounted)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("Favorites").c_str(), 0700), 0);
    writeFile(dir.file("Favorites/Empty.url"), "[InternetShortcut]\r\nURL=\r\n");
    writeFile(dir.file("Favorites/Spaced.url"),
              "[InternetShortcut]\r\nURL=  https://s.example/ \r\n");
    // This shortcut has no URL line at all, while Empty.url has one with nothing after it. Both
    // count, which gives the 2 below.
    writeFile(dir.file("Favorites/Nothing.url"), "[InternetShortcut]\r\nIconIndex=0\r\n");
    const BookmarkList list = readBookmarkSource(dir.file("Favorites"));
    EXPECT_EQ(linksOf(list), (Links{{"https://s.example/", "Spaced", ""}}));
    EXPECT_EQ(list.withoutAddress, 2u);
}

} // namespace
