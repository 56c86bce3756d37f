#include "bookmarks/Bookmark.h"

#include <gtest/gtest.h>

#include <string>

using havenlist::bookmarks::BookmarkCollector;
using havenlist::bookmarks::BookmarkList;

namespace {

// A cell cannot carry CR or SUB: wherever one stands inside an address or a title, before,
// inside or after a whole eight-byte word, it becomes a blank and every other byte stays; at
// either end it goes with the blanks an address or a title is trimmed of.
TEST(BookmarkCollector, TurnsCrAndSubAnywhereIntoBlanks)
{
    const std::string plain = "https://example.org/a-page-of-21"; // 32 bytes
    auto trimmed = [](std::string s) {
        const std::size_t first = s.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    for (const char uncarried : {'\r', '\x1a'})
        for (std::size_t at = 0; at < plain.size(); ++at) {
            std::string text = plain;
            text[at] = uncarried;
            std::string expected = plain;
            expected[at] = ' ';
            BookmarkList list;
            BookmarkCollector collector(list);
            collector.add(text, text.substr(0, at + 1));
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list.address(0), trimmed(expected)) << "at " << at;
            EXPECT_EQ(list.title(0), trimmed(expected.substr(0, at + 1))) << "at " << at;
        }
    // Bytes next to them (0x0E, 0x19, 0x1B, 0x8D, 0x9A) stay inside a text. (0x0C, a form feed,
    // is white space in a title.)
    const std::string neighbours = "a\x0E\x19\x1B\x8D\x9A-neighbours-\x0E\x19\x1B\x8D\x9Az";
    BookmarkList list;
    BookmarkCollector(list).add(neighbours, neighbours);
    EXPECT_EQ(list.address(0), neighbours);
    EXPECT_EQ(list.title(0), neighbours);
}

} // namespace
