#include "bookmarks/BookmarkExport.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/TextEncoding.h"
#include "collection/MemoryGrid.h"
#include "support/BookmarkTestSupport.h"

#include <gtest/gtest.h>

using havenlist::CellTable;
using havenlist::MemoryGrid;
using havenlist::bookmarks::exportBookmarks;
using havenlist::bookmarks::exportedText;
using havenlist::bookmarks::ExportFormat;
using havenlist::bookmarks::isUtf8;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::titleAsShown;
using havenlist::test::readBytes;
using havenlist::test::TempDir;

namespace {

struct TextRule {
    std::string cell;
    std::string exported;
};

// The stated rules: valid UTF-8 stays, any other byte is read as Windows-1252; C0 controls
// but tab and line feed, and DEL, become control pictures; U+FFFE and U+FFFF become U+FFFD.
TEST(ExportedText, FollowsTheStatedRules)
{
    const std::vector<TextRule> rules = {
        {"plain ASCII", "plain ASCII"},
        {"\xC3\xA9t\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x94\x96", "\u00e9t\u00e9 \u6771 \U0001F516"},
        {"caf\xE9", "caf\u00e9"},
        {"\x93quoted\x94 \x80 \x81", "\u201cquoted\u201d \u20ac \u0081"},
        {"mixed \xC3\xA9 and \xE9", "mixed \u00e9 and \u00e9"},
        {"\xC3", "\u00c3"},
        {"\xED\xA0\x80", "\u00ed\u00a0\u20ac"},
        {std::string("a\0b", 3), "a\u2400b"},
        {"\x01\x1B\x1F\x7F", "\u2401\u241b\u241f\u2421"},
        {"tab\there\nline", "tab\there\nline"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\ufffd\ufffd\ufffd"},
    };
    for (const TextRule& r : rules) {
        EXPECT_EQ(exportedText(r.cell), r.exported) << testing::PrintToString(r.cell);
        EXPECT_TRUE(isUtf8(exportedText(r.cell)));
    }
}

// A cell of each awkward kind among 100,000 ordinary ones.
std::pair<std::string, std::string> entry(int i)
{
    const std::string n = std::to_string(i);
    std::string web = "https://site" + n + ".example.com/path?a=" + n + "&b=\"x\"<y>";
    std::string remark = "Title " + n + " & <tag> 'q'";
    switch (i % 1000) {
    case 1:
        remark = "caf\xE9 in an old collection";
        break;
    case 2:
        remark = std::string("a NUL\0here", 10);
        break;
    case 3:
        remark = "controls \x01\x02\x1B\x7F end";
        break;
    case 4:
        remark = "line\nbreak\tand tab";
        break;
    case 5:
        web = "https://\xC3\xA9t\xC3\xA9.example/" + n;
        break;
    case 6:
        remark = "  blanks around  ";
        break;
    case 7:
        remark.clear();
        break;
    case 8:
        web = "https://bytes.example/\xE9" + n;
        break;
    case 9:
        remark = "&amp; literal &lt; &#39;";
        break;
    }
    return {web, remark};
}

class ExportRoundTrip : public testing::TestWithParam<ExportFormat> {};

TEST_P(ExportRoundTrip, ReadsBackAHundredThousandEntriesAsTheRulesSay)
{
    constexpr int kEntries = 100'000;
    CellTable table;
    for (int i = 0; i < kEntries; ++i) {
        const auto [web, remark] = entry(i);
        table.appendRow(web, remark);
    }
    // Entries without an address are skipped and counted.
    table.appendRow("", "no address");
    table.appendRow("", "");
    MemoryGrid grid;
    grid.replaceEntryRows(std::move(table));

    TempDir dir;
    const std::string path = dir.file(GetParam() == ExportFormat::Xbel ? "out.xbel" : "out.html");
    const auto summary = exportBookmarks(path, grid, kEntries + 2, GetParam());
    EXPECT_EQ(summary.written, kEntries);
    EXPECT_EQ(summary.skipped, 2);
    EXPECT_TRUE(isUtf8(readBytes(path)));

    const auto list = readBookmarkSource(path);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        const auto [web, remark] = entry(i);
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(list.address(k), exportedText(web)) << i;
        // Read back, a title is shown as browsers show it (line breaks and tabs as blanks).
        std::string room;
        ASSERT_EQ(list.title(k), titleAsShown(exportedText(remark), room)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportRoundTrip,
                         testing::Values(ExportFormat::NetscapeHtml, ExportFormat::Xbel),
                         [](const testing::TestParamInfo<ExportFormat>& info) {
                             return std::string(info.param == ExportFormat::Xbel ? "Xbel"
                                                                                 : "NetscapeHtml");
                         });

TEST(Export, WritesTheShapeBrowsersImport)
{
    MemoryGrid grid;
    grid.setCell(havenlist::kWebColumn, 1, "https://example.org/?a=1&b=2");
    grid.setCell(havenlist::kRemarkColumn, 1, "Tom & Jerry");
    TempDir dir;
    exportBookmarks(dir.file("a.html"), grid, 1, ExportFormat::NetscapeHtml);
    exportBookmarks(dir.file("a.xbel"), grid, 1, ExportFormat::Xbel);
    EXPECT_EQ(readBytes(dir.file("a.html")),
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
              "<!-- This is an automatically generated file.\n"
              "     It will be read and overwritten.\n"
              "     DO NOT EDIT! -->\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
              "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
              "    <DT><A HREF=\"https://example.org/?a=1&amp;b=2\">Tom &amp; Jerry</A>\n"
              "</DL><p>\n");
    const std::string xbel = readBytes(dir.file("a.xbel"));
    EXPECT_EQ(xbel.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel", 0), 0u);
    EXPECT_NE(xbel.find("<bookmark href=\"https://example.org/?a=1&amp;b=2\">\n    <title>Tom "
                        "&amp; Jerry</title>\n  </bookmark>"),
              std::string::npos)
        << xbel;
}

} // namespace
