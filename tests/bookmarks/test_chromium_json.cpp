/*
 * Feeds bookmark JSON to readChromiumJson, from a fixture file or built in the test, and compares
 * the resulting list with the expected links or the expected exception. linksOf flattens a list
 * into address, title and folder path in list order, so one comparison checks content, nesting and
 * sequence together. Input that is sound JSON of another kind must end in NotBookmarkFile, while
 * broken or unfinished text must end in DamagedBookmarkFile.
 */
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/ChromiumJsonReader.h"
#include "support/BookmarkTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readChromiumJson;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::fixture;
using havenlist::test::Links;
using havenlist::test::linksOf;

namespace {

TEST(ChromiumJson, ReadsEveryUrlOfEveryRootThroughNestedFolders)
{
    const std::string bytes = fixture("chromium_bookmarks.json");
    EXPECT_EQ(recogniseSource(bytes), SourceFormat::ChromiumJson);
    // Addresses are compared as written: one keeps its percent escapes and another its bare
    // accented letter. A link without a title gets an empty one, not its address.
    const Links expected = {
        {"https://blog.chromium.org/", "Chromium Blog", "Bookmarks bar"},
        {"https://ja.wikipedia.org/wiki/%E6%9D%B1%E4%BA%AC", "Tokyo \u2014 \u6771\u4eac",
         "Bookmarks bar/Travel"},
        {"https://www.example.com/?q=a&b=\u00e9", "Say \"hi\" \\ back",
         "Bookmarks bar/Travel/Deeper"},
        {"https://untitled.example.org/", "", "Other bookmarks"},
        {"https://m.example.com/", "On the phone", "Mobile bookmarks"},
    };
    EXPECT_EQ(linksOf(readChromiumJson(bytes)), expected);
}

// Roots beyond the three known ones (some browsers add their own) are read too, in the file's
// order; a root without a name is named by its key.
TEST(ChromiumJson, ReadsRootsBeyondTheKnownOnes)
{
    const std::string json = R"({"roots": {
        "workspaces": {"name": "", "type": "folder", "children": [{"type": "url", "name": "W", "url": "https://w.example/"}]},
        "other": {"name": "Other", "type": "folder", "children": [{"type": "url", "name": "O", "url": "https://o.example/"}]}
    }, "version": 1})";
    // The unknown root stands first in the text, so a reader that took the known roots first would
    // swap these two links.
    const Links expected = {{"https://w.example/", "W", "workspaces"},
                            {"https://o.example/", "O", "Other"}};
    EXPECT_EQ(linksOf(readChromiumJson(json)), expected);
}

// The first two inputs parse as JSON but have no object under "roots", so they are another kind of
// file. The others break the syntax: cut in half, followed by stray text, or ended with brackets
// still open.
TEST(ChromiumJson, RefusesOtherJsonAndDamagedJson)
{
    EXPECT_THROW(readChromiumJson(R"({"name": "package", "version": "1.0"})"), NotBookmarkFile);
    EXPECT_THROW(readChromiumJson(R"({"roots": [1, 2]})"), NotBookmarkFile);
    std::string cut = fixture("chromium_bookmarks.json");
    cut.resize(cut.size() / 2);
    EXPECT_THROW(readChromiumJson(cut), DamagedBookmarkFile);
    EXPECT_THROW(readChromiumJson(R"({"roots": {}} trailing)"), DamagedBookmarkFile);
    // The link itself is complete here; the missing closing brackets alone must cause the refusal,
    // so no partial list is returned.
    EXPECT_THROW(
        readChromiumJson(R"({"roots": {"other": {"children": [{"type": "url", "url": "a"})"),
        DamagedBookmarkFile);
}

TEST(ChromiumJson, ReadsAnyDepthAndNamesThatComeBeforeChildren)
{
    std::string json = R"({"roots": {"bookmark_bar": {"name": "Bar", "children": [)";
    for (int d = 0; d < 10'000; ++d)
        json += R"({"name": "f", "type": "folder", "children": [)";
    json += R"({"type": "url", "name": "Deep", "url": "https://deep.example/"})";
    for (int d = 0; d < 10'000; ++d)
        json += "]}";
    // Back at the bar's own level, this link shows that closing the folders restored the right
    // parent. The JSON escapes for CR and SUB decode to characters that become blanks, and as they
    // end the title they are trimmed away.
    json += R"(, {"url": "https://last.example/", "type": "url", "name": "L\u00e9\r\u001a"}]}}})";
    const auto list = readChromiumJson(json);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.address(0), "https://deep.example/");
    // Each level adds a slash and "f", two bytes, to "Bar": 3 + 20,000 = 20,003.
    EXPECT_EQ(list.folderPath(list.folder(0)).size(), std::string("Bar").size() + 10'000u * 2);
    EXPECT_EQ(list.title(1), "L\u00e9");
    EXPECT_EQ(list.folderPath(list.folder(1)), "Bar");
}

// Chromium writes a node's keys in name order, "children" before "type" and "url": a "url" node
// that has children (which Chromium's own model allows) is still listed before them, at any depth
// and next to other such nodes.
TEST(ChromiumJson, ListsAUrlNodeBeforeItsChildren)
{
    // The name comes after the children, so the links inside are met before the folder they belong
    // to has a name; their paths must still come out whole.
    auto node = [](const std::string& name, const std::string& children) {
        return R"({"children": [)" + children + R"(], "name": ")" + name +
               R"(", "type": "url", "url": "https://)" + name + R"(.example/"})";
    };
    auto leaf = [](const std::string& name) {
        return R"({"name": ")" + name + R"(", "type": "url", "url": "https://)" + name +
               R"(.example/"})";
    };
    const std::string json =
        R"({"roots": {"bookmark_bar": {"children": [)" + leaf("first") + ", " +
        node("outer", node("inner", leaf("a") + ", " + leaf("b")) + ", " + leaf("c")) + ", " +
        node("empty", "") + ", " + node("sibling", leaf("d")) + ", " + leaf("last") +
        R"(], "name": "Bar", "type": "folder"}}})";
    std::vector<std::string> order;
    for (const auto& link : linksOf(readChromiumJson(json)))
        order.push_back(link.title + " in " + link.folder);
    EXPECT_EQ(order, (std::vector<std::string>{"first in Bar", "outer in Bar", "inner in Bar/outer",
                                               "a in Bar/outer/inner", "b in Bar/outer/inner",
                                               "c in Bar/outer", "empty in Bar", "sibling in Bar",
                                               "d in Bar/sibling", "last in Bar"}));
}

} // namespace
