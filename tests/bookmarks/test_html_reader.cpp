/*
 * Checks how an HTML bookmark file in the Netscape form becomes a list of links, each with its
 * address, title and folder path. The bytes come from stored fixtures, from a generator or from
 * strings built in place; they go through readNetscapeHtml, and the result is compared through
 * linksOf or the list's own accessors. Parameterised cases cover exports of different browsers and
 * services and the decoding of titles. The other tests cover size, depth, line ends, reading in
 * two parts and files cut short, which must end in DamagedBookmarkFile instead of a list.
 */
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "support/BookmarkTestSupport.h"
#include "support/WithoutThreads.h"

#include <gtest/gtest.h>

#include <string>

using havenlist::bookmarks::BookmarkList;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::readNetscapeHtml;
using havenlist::bookmarks::readNetscapeHtmlInParts;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::fixture;
using havenlist::test::generatedHtml;
using havenlist::test::Links;
using havenlist::test::linksOf;

namespace {

struct FamilyCase {
    const char* file;
    Links links;
    // Zero unless a case says otherwise; the Firefox case expects 1.
    std::size_t savedSearches = 0;
};

class BrowserExport : public testing::TestWithParam<FamilyCase> {};

// One export per browser family or service, as each writes it: every link, its title and its
// folder, and nothing else (descriptions, folder titles and their anchors are no bookmarks).
TEST_P(BrowserExport, ReadsEveryLinkWithTitleAndFolder)
{
    const FamilyCase& c = GetParam();
    const std::string bytes = fixture(c.file);
    // Recognition gets the bytes without the file's name, so it has to work from the content.
    EXPECT_EQ(recogniseSource(bytes), SourceFormat::NetscapeHtml);
    const auto list = readNetscapeHtml(bytes);
    EXPECT_EQ(linksOf(list), c.links);
    // Saved searches are counted apart from the links, so the comparison of links above would not
    // show a wrong count.
    EXPECT_EQ(list.savedSearches, c.savedSearches);
}

// A folder is given as its path from the top level, names joined by a slash, and an empty path is
// the top level itself. A link without a title stays in the list with an empty one.
INSTANTIATE_TEST_SUITE_P(
    Families, BrowserExport,
    testing::Values(
        FamilyCase{"firefox.html",
                   {
                       {"https://www.mozilla.org/en-US/firefox/central/", "Getting Started", ""},
                       {"https://developer.mozilla.org/en-US/docs/Web/HTML",
                        "HTML: HyperText Markup Language | MDN", "Bookmarks Toolbar"},
                       {"https://www.example.com/weather?city=Z%C3%BCrich&units=metric",
                        "Z\u00fcrich \u2013 Wetter", "Bookmarks Toolbar/News & Weather"},
                       {"https://news.example.org/", "", "Bookmarks Toolbar/News & Weather"},
                       {"https://www.example.net/%E2%9C%93", "Check \u2713 \u2713 \u2026",
                        "Other Bookmarks"},
                   },
                   1},
        FamilyCase{
            "chromium.html",
            {
                {"https://mail.example.com/mail/u/0/#inbox", "Inbox (3) - me@example.com",
                 "Bookmarks bar"},
                {"javascript:(function(){alert(%22hi%22)})()", "Bookmarklet", "Bookmarks bar"},
                {"https://cooking.example.org/recipes/1024-p\u00e2t\u00e9-en-cro\u00fbte",
                 "P\u00e2t\u00e9 en cro\u00fbte", "Bookmarks bar/Recipes"},
                {"https://www.example.com/other", "Loose in Other bookmarks", ""},
                {"https://m.example.com/", "Phone <3", "Mobile bookmarks"},
            }},
        FamilyCase{
            "edge.html",
            {
                {"https://www.bing.com/search?q=%22quoted+words%22&form=QBLH",
                 "\"quoted words\" - Search", "Favorites bar"},
                {"https://intranet.example.com/wiki/Start", "Start page", "Favorites bar/Work"},
                {"https://www.example.org/", "Example", "Other favorites"},
            }},
        FamilyCase{"safari.html",
                   {
                       {"https://www.apple.com/", "Apple", "Favorites"},
                       {"https://www.example.com/caf%C3%A9", "Caf\u00e9", "Favorites"},
                       {"https://www.example.org/long-read", "A long read", "Reading List"},
                   }},
        // CR LF line ends, no declared character set, Windows-1252 bytes.
        FamilyCase{"internet_explorer.html",
                   {
                       {"http://go.microsoft.com/fwlink/?LinkId=69157", "Free Hotmail", "Links"},
                       {"http://www.example.fr/caf\u00e9",
                        "Caf\u00e9 \u201cLe Select\u201d \u20ac 5", "Caf\u00e9s"},
                   }},
        FamilyCase{"pocket.html",
                   {
                       {"https://longform.example.com/story", "A story worth the time", ""},
                       {"https://www.example.com/no-title", "", ""},
                       {"https://blog.example.org/post?id=7&ref=pocket", "Seven things", ""},
                   }},
        FamilyCase{"pinboard.html",
                   {
                       {"https://sqlite.org/lang_select.html", "SELECT", ""},
                       {"https://www.example.com/a&b", "A & B", ""},
                   }},
        FamilyCase{"shaarli.html",
                   {
                       {"https://shaarli.example.net/?abc123", "Note: a text-only shaare", ""},
                       {"https://www.example.com/", "Private one", ""},
                   }},
        // Lower case, single quotes, unquoted values.
        FamilyCase{"linkding.html",
                   {
                       {"https://linkding.example.org/bookmarks?q=%23tag", "It's \"linkding\"", ""},
                       {"https://www.example.com/unquoted", "Unquoted & plain", ""},
                   }}),
    [](const testing::TestParamInfo<FamilyCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so the
        // extension goes: "internet_explorer.html" gives "internet_explorer". Names must differ
        // within the suite, so two files that differ only after the first dot cannot both be cases
        // here.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(HtmlReader, ReadsAHundredThousandLinksInFoldersInOrder)
{
    // The second argument is the number of links per folder, which makes 100 folders of 1,000
    // links here.
    const auto list = readNetscapeHtml(generatedHtml(100'000, 1'000));
    // Must stop the test on a mismatch, because the loop below uses every index up to this size.
    ASSERT_EQ(list.size(), 100'000u);
    for (int i = 0; i < 100'000; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::string n = std::to_string(i);
        // ASSERT ends the test at the first wrong link, where EXPECT could report up to 100,000 of
        // them.
        ASSERT_EQ(list.address(k), "https://site" + n + ".example.com/page/" + n);
        ASSERT_EQ(list.title(k), "Page " + n);
        // Integer division gives the folder's number: links 0 to 999 belong to "Folder 0" and link
        // 99,999 to "Folder 99".
        ASSERT_EQ(list.folderPath(list.folder(k)), "Folder " + std::to_string(i / 1'000));
    }
}

TEST(HtmlReader, ReadsALinkTenThousandFoldersDeep)
{
    constexpr int kDepth = 10'000;
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    // Each turn opens one more folder inside the last, so the link after the loop lies under
    // 10,000 folders, all named "f".
    for (int d = 0; d < kDepth; ++d)
        html += "<DT><H3>f</H3>\n<DL><p>\n";
    html += "<DT><A HREF=\"https://deep.example/\">Deep</A>\n";
    // Closes exactly the lists the first loop opened. The outermost list stays open, so the link
    // that follows belongs to the top level.
    for (int d = 0; d < kDepth; ++d)
        html += "</DL><p>\n";
    html += "<DT><A HREF=\"https://top.example/\">Top</A>\n</DL><p>\n";

    const auto list = readNetscapeHtml(html);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.address(0), "https://deep.example/");
    const std::string path = list.folderPath(list.folder(0));
    // 10,000 names of one letter and the 9,999 slashes between them make 19,999 characters.
    EXPECT_EQ(path.size(), kDepth * 2u - 1);
    EXPECT_EQ(list.address(1), "https://top.example/");
    // An empty path shows that each closing tag left one folder; a single level lost or closed
    // twice on the way would put this link elsewhere or upset the nesting.
    EXPECT_EQ(list.folderPath(list.folder(1)), "");
}

// A thousand links in one folder, the shape that once lost three quarters of them.
TEST(HtmlReader, KeepsEveryLinkOfOneLargeFolderWhateverTheLineEnds)
{
    // As many links per folder as there are links, so all of them fall into one folder.
    const std::string lf = generatedHtml(1'000, 1'000);
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string html;
        // Swaps each LF for the line end under test and copies the other characters, so the three
        // files differ in nothing but their line ends.
        for (const char c : lf)
            html += c == '\n' ? std::string(end) : std::string(1, c);
        const auto list = readNetscapeHtml(html);
        // PrintToString shows the line end in escaped form; printed raw it would be invisible in
        // the failure message.
        ASSERT_EQ(list.size(), 1'000u) << testing::PrintToString(end);
        // Numbering starts at 0, so the last of 1,000 links is "Page 999".
        EXPECT_EQ(list.title(list.size() - 1), "Page 999");
    }
}

// Builds the smallest file with one link. The head goes between the document type and the list,
// and the title goes in byte for byte, without escaping, so a case can pass character references,
// markup or bytes of any encoding.
std::string oneLink(const std::string& head, const std::string& title)
{
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + head +
           "<DL><p>\n<DT><A HREF=\"https://example.org/\">" + title + "</A>\n</DL><p>\n";
}

struct TextCase {
    const char* name;
    // The whole file, not just the title. It is a std::string because the UTF-16 case holds zero
    // bytes, at which a plain C string would end.
    std::string bytes;
    // The expected title in UTF-8, whatever encoding the file uses.
    std::string title;
};

class HtmlText : public testing::TestWithParam<TextCase> {};

TEST_P(HtmlText, DecodesTitles)
{
    const auto list = readNetscapeHtml(GetParam().bytes);
    // Guards the access to link 0 below.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.title(0), GetParam().title);
}

const std::string kCharset1251 =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\n";

// StrayByteAmongUtf8: E9 before a blank cannot begin a UTF-8 sequence, so it alone reads as
// U+00E9, while the pair C3 A9 stays one character. DeclaredCharset: CC is U+041C in windows-1251
// but U+00CC in Windows-1252. Latin1LabelIsWindows1252: 93 is a control character in true
// ISO-8859-1 and a curly quote here. NumericReferences: 128 maps to the euro sign as in
// Windows-1252; zero, a surrogate and a number past U+10FFFF give U+FFFD; the final 68 lacks its
// semicolon and still counts. LineEndsInATitle: CR LF gives one blank, not two.
INSTANTIATE_TEST_SUITE_P(
    Encodings, HtmlText,
    testing::Values(
        TextCase{"Utf8WithoutCharset", oneLink("", "\xC3\xA9t\xC3\xA9"), "\u00e9t\u00e9"},
        TextCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" + oneLink("", "\xC3\xA9"), "\u00e9"},
        // Bytes that are not UTF-8 read as Windows-1252 without spoiling the UTF-8 around them.
        TextCase{"StrayByteAmongUtf8", oneLink("", "caf\xE9 \xC3\xA9t\xC3\xA9 \x80"),
                 "caf\u00e9 \u00e9t\u00e9 \u20ac"},
        TextCase{"DeclaredCharset", oneLink(kCharset1251, "\xCC\xEE\xF1\xEA\xE2\xE0"),
                 "\u041c\u043e\u0441\u043a\u0432\u0430"},
        TextCase{"Latin1LabelIsWindows1252",
                 oneLink("<meta charset=\"ISO-8859-1\">\n", "\x93q\x94"), "\u201cq\u201d"},
        TextCase{"Utf16WithByteOrderMark",
                 [] {
                     const std::string ascii = oneLink("", "Ok");
                     // FF FE is the byte-order mark of little-endian UTF-16, so the low byte of
                     // each unit comes first below.
                     std::string utf16 = "\xFF\xFE";
                     // An ASCII character becomes its own byte and a zero byte: "O" turns into 4F
                     // 00. This conversion holds for ASCII alone, so the text above must stay
                     // within it.
                     for (const char c : ascii)
                         utf16 += std::string{c, '\0'};
                     return utf16;
                 }(),
                 "Ok"},
        TextCase{"NamedReferences", oneLink("", "&amp;&lt;&gt;&quot;&apos;&nbsp;&eacute;&mdash;"),
                 "&<>\"'\u00a0\u00e9\u2014"},
        TextCase{"NumericReferences",
                 oneLink("", "&#65;&#x42;&#X43;&#128;&#0;&#xD800;&#x110000;&#68"),
                 "ABC\u20ac\ufffd\ufffd\ufffdD"},
        TextCase{"NotReferences", oneLink("", "a & b &unknown; &amp &#; &#x;"),
                 "a & b &unknown; &amp &#; &#x;"},
        // A collection cell cannot hold CR or SUB: they become blanks; line ends inside a title are
        // LF.
        TextCase{"CrAndSubBecomeBlanks",
                 oneLink("", "a&#13;b\x1A"
                             "c"),
                 "a b c"},
        TextCase{"LineEndsInATitle", oneLink("", "one\r\ntwo\rthree"), "one two three"},
        TextCase{"MarkupInATitle", oneLink("", "<b>bold</b> <!-- note --> text"), "bold text"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Anchors that are no bookmarks: in a folder title, in a description, not after <DT>.
TEST(HtmlReader, TakesOnlyAnchorsThatFollowDt)
{
    // Seven anchors, of which two are links. The one in the folder title is no link, yet its text
    // names the folder. The one with NAME has no address. Text between DT and the anchor rules it
    // out, while blanks and a line end there do not.
    const std::string html =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<A "
        "HREF=\"https://loose.example/\">loose</A>\n<DL><p>\n"
        "<DT><H3><A HREF=\"https://in-title.example/\">In a title</A></H3>\n<DL><p>\n"
        "<DT><A NAME=\"x\">no address</A>\n"
        "<DT><A HREF=\"https://kept.example/\">Kept</A>\n"
        "<DD>see <A HREF=\"https://described.example/\">this</A>\n"
        "<DT>text first <A HREF=\"https://after-text.example/\">no</A>\n"
        "<DT>\n   <A HREF=\"https://after-blanks.example/\">Kept too</A>\n"
        "</DL><p>\n</DL><p>\n";
    const Links expected = {{"https://kept.example/", "Kept", "In a title"},
                            {"https://after-blanks.example/", "Kept too", "In a title"}};
    EXPECT_EQ(linksOf(readNetscapeHtml(html)), expected);
}

// What one reading of a file gives: its links with their folders, the folder tree, what was
// left out, or the refusal.
struct Reading {
    Links links;
    // Parent and name of each folder in list order. A folder without links leaves no trace in the
    // links' paths, so the tree is compared by itself.
    std::vector<std::pair<std::size_t, std::string>> folders;
    std::size_t withoutAddress = 0, savedSearches = 0;
    // Empty when the reading succeeded. After a refusal the other members keep their initial
    // values, because the reader throws before they are filled.
    std::string refusal;
    // Compares every member, so two refusals are equal only if their messages are the same.
    friend bool operator==(const Reading&, const Reading&) = default;
};

// The split is the byte offset at which the second part starts. A refusal is turned into data, so
// damaged files can be compared like good ones; an exception of another type passes through and
// fails the test.
Reading readingInParts(const std::string& bytes, std::size_t split)
{
    Reading r;
    try {
        const BookmarkList list = readNetscapeHtmlInParts(bytes, split);
        r.links = linksOf(list);
        for (const auto& folder : list.folders)
            r.folders.emplace_back(folder.parent, folder.name);
        r.withoutAddress = list.withoutAddress;
        r.savedSearches = list.savedSearches;
    } catch (const DamagedBookmarkFile& e) {
        r.refusal = e.what();
    }
    return r;
}

// A large file is read in two parts at once. Wherever the second part starts (a real <DT>, one
// in a comment, an attribute's value or a title, inside folders or past their ends, after an
// anchor or a folder title left open), the result is that of one reading.
TEST(HtmlReader, ReadsTheSameInTwoPartsWhereverTheSecondStarts)
{
    std::vector<std::string> files;
    for (const char* name : {"firefox.html", "chromium.html", "pocket.html", "shaarli.html"})
        files.push_back(fixture(name));
    // Sixty links, seven to a folder, leave a ninth folder with only four. The file stays small
    // because it is read again for each of its "<" characters.
    files.push_back(generatedHtml(60, 7));
    const std::string head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>B <DT> </TITLE>\n";
    // Nested folders with irregularities: anchors not closed before the next DT, an empty folder
    // title, a folder title with no list after it, a blank address and a "place:" address.
    files.push_back(head + "<DL><p><DT><H3>A</H3><DL><p><DT><A HREF=\"a\">a</A>"
                           "<DT><H3>B</H3><DL><p><DT><A HREF=\"b\">b\n<DT><H3></H3><DL><p>"
                           "<DT><A HREF=\"c\">c</A></DL><p></DL><p><DT><A HREF=\"d\">d</A>"
                           "</DL><p></DL><p></DL><p><DT><A HREF=\"e\">e</A><DT><H3>F</H3>\n"
                           "<DL><p><DT><A HREF=\"f\">f</DL><p><DT><H3>G</H3><DT><A HREF=\"g\">g"
                           "<DT><A HREF=\" \">none</A><DT><A HREF=\"place:x\">q</A></DL>");
    // DT stands inside a comment and inside quoted attribute values, next to real ones in lower
    // case and with unquoted addresses.
    files.push_back(head + "<DL><p><!-- <DT><A HREF=\"x\">x</A> --><DT><A HREF=\"y<DT>\" "
                           "TITLE='<DT>'>y</A><DT><A HREF=z>z<dt><a href=w>w</a></DL>");
    // Opens two lists and closes neither.
    files.push_back(head + "<DL><p><DT><H3>Open</H3><DL><p><DT><A HREF=\"o\">o</A>\n<DT>"
                           "<A HREF=\"p\">p</A>\n");
    // Closes three lists where one is open, goes on with another folder, and ends within an
    // address.
    files.push_back(head + "<DL><p><DT><A HREF=\"q\">q</A></DL></DL></DL><DT><H3>T</H3><DL>"
                           "<DT><A HREF=\"r\">r</A></DL><DT><A HREF=\"s\">s</A><DT><A HREF=\"t");
    for (const std::string& file : files) {
        // npos puts the start of the second part past any file, which gives the reading in one
        // part that the others are measured against.
        const Reading whole = readingInParts(file, std::string::npos);
        // Without links or a refusal, two empty readings would agree and the comparison below
        // would prove nothing.
        EXPECT_TRUE(!whole.links.empty() || !whole.refusal.empty());
        // Tries each "<", whether it opens a tag, a comment or stands inside a value. Starting the
        // next search at at + 1 moves past the one just tried.
        for (std::size_t at = file.find('<'); at != std::string::npos; at = file.find('<', at + 1))
            ASSERT_EQ(readingInParts(file, at), whole) << "second part from byte " << at << " of\n"
                                                       << file.substr(0, 300);
    }
}

// A large file is read in two parts at once, in a thread of its own. Where no thread can be
// had (a limit on the user's processes), it is read in one part all the same.
TEST(HtmlReader, ReadsALargeFileWhereNoThreadCanStart)
{
    const std::string html = generatedHtml(20'000, 100);
    // Keeps the input above 1,048,576 bytes, which takes an average of at least 53 bytes per link.
    ASSERT_GT(html.size(), 1u << 20);
    // The statement runs in a child process, so going without threads there does not touch the
    // tests that follow. The child must end with code 0.
    EXPECT_EXIT(havenlist::test::exitAfterReadingWithoutThreads(
                    [&] { return readNetscapeHtml(html).size() == 20'000; }),
                testing::ExitedWithCode(0), "");
}

// A file cut short is an error, never a shorter list.
TEST(HtmlReader, RefusesAFileThatEndsTooSoon)
{
    const std::string whole = generatedHtml(50, 10);
    // The cuts fall inside a start tag (twice), between two links, and before the last closing DL;
    // then come a comment and a title that are never closed. The 40 bytes taken from oneLink are
    // the document type line, 36 with its line end, and the opening DL. The searched texts must
    // match what generatedHtml writes, since a search that finds nothing moves the cut.
    for (const std::string& cut : {
             whole.substr(
                 0, whole.find("ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">Page 7") + 5),
             whole.substr(0, whole.find("Page 20<") - 12),
             whole.substr(0, whole.find("<DT><A HREF=\"https://site33")),
             whole.substr(0, whole.rfind("</DL>")),
             oneLink("", "x").substr(0, 40) + "<!-- comment without an end",
             std::string("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks\n<DL><p><DT><A "
                         "HREF=\"a\">a</A></DL>"),
         }) {
        // Shows up to the last 80 bytes, where the cut lies.
        EXPECT_THROW(readNetscapeHtml(cut), DamagedBookmarkFile)
            << cut.substr(cut.size() > 80 ? cut.size() - 80 : 0);
    }
    // The same file uncut must read, which ties the refusals above to the cuts and not to the
    // generated text.
    EXPECT_NO_THROW(readNetscapeHtml(whole));
}

} // namespace
