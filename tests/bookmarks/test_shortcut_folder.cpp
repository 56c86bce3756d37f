/*
 * Tests reading a Windows Favorites folder, a tree of .url files, into a list of links that carry
 * address, title and folder path. Helpers build shortcut text and write it into a temporary tree,
 * then the reader's result is compared with a literal list, so order matters as well as content.
 * Parsing of a single shortcut's text is checked separately on strings, without touching the disk.
 * The remaining tests cover scale, links and pipes that could trap the walk, and the limits at
 * which reading is refused.
 */
#include "bench/BookmarkSources.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/ShortcutFolderReader.h"
#include "collection/support/TempDir.h"
#include "support/DamageOf.h"
#include "support/GeneratedLinks.h"
#include "support/MemoryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using havenlist::writeFavoritesFolder;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::FolderBounds;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::readShortcutFolder;
using havenlist::bookmarks::shortcutAddress;
using havenlist::test::damageOf;
using havenlist::test::expectedInFolders;
using havenlist::test::generatedLinks;
using havenlist::test::Links;
using havenlist::test::linksOf;
using havenlist::test::MemoryFolder;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace fs = std::filesystem;

namespace {

// The URL line sits between other keys and after another section, so a reader has to find the
// right section and key and stop at the line end.
std::string shortcut(const std::string& url)
{
    return "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,11\r\n[InternetShortcut]"
           "\r\nIDList=\r\nURL=" +
           url + "\r\nIconIndex=0\r\n";
}

// UTF-16 little-endian with its byte-order mark, as some Windows tools save shortcuts.
std::string utf16(const std::string& ascii)
{
    // Each byte is widened by adding a zero high byte, so 'U' becomes 55 00. This holds for ASCII
    // input; a multi-byte UTF-8 character would come out as several wrong ones.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A Favorites folder as Windows keeps it: folders, shortcuts in the three encodings, and what
// else such a folder holds.
void makeFavorites(const std::string& root)
{
    fs::create_directories(root + "/Links");
    fs::create_directories(root + "/News/Local");
    writeBytes(root + "/Bing.url", shortcut("https://www.bing.com/"));
    writeBytes(root + "/apple.URL", shortcut("https://www.apple.com/"));
    writeBytes(root + "/desktop.ini",
               "[.ShellClassInfo]\r\nLocalizedResourceName=@shell32.dll,-12693\r\n");
    // A lone E9 byte is not valid UTF-8, in the name or the address, yet both are expected back as
    // é. The next shortcut's name is UTF-8 and must not be converted a second time.
    writeBytes(root + "/Links/Caf\xE9.url", shortcut("https://caf\xE9.example.fr/"));
    writeBytes(root + "/News/Daily \xE2\x80\x94 paper.url",
               shortcut("https://news.example.org/?a=1&b=2 ;x"));
    writeBytes(root + "/News/Local/Weather.url", utf16(shortcut("https://weather.example.com/")));
    // Contains a URL line but lacks the .url ending, so it must add no link.
    writeBytes(root + "/News/notes.txt", "URL=https://not-a-shortcut.example/\n");
}

// Comparison is by position. In News, the Local folder's link precedes Daily, and apple precedes
// Bing although 'B' (66) sorts before 'a' (97) by byte value. An empty path means the top folder.
const Links kFavorites = {
    {"https://caf\u00e9.example.fr/", "Caf\u00e9", "Links"},
    {"https://weather.example.com/", "Weather", "News/Local"},
    {"https://news.example.org/?a=1&b=2 ;x", "Daily \u2014 paper", "News"},
    {"https://www.apple.com/", "apple", ""},
    {"https://www.bing.com/", "Bing", ""},
};

// Folders first, then links, each in name order regardless of case; a shortcut's title is its
// name; other files are passed over.
TEST(ShortcutFolder, ReadsEveryShortcutInTheFoldersUnderIt)
{
    TempDir dir;
    makeFavorites(dir.file("Favorites"));
    EXPECT_EQ(linksOf(readBookmarkSource(dir.file("Favorites"))), kFavorites);
}

TEST(ShortcutFolder, ReadsAHundredThousandShortcuts)
{
    MemoryFolder dir;
    const auto links = generatedLinks(100'000);
    ASSERT_TRUE(writeFavoritesFolder(dir.file("Favorites"), links, 1000));
    // No bounds are passed, so the defaults must admit this many entries. The 1000 has to match
    // the value given to the writer, or the expected folders differ.
    EXPECT_EQ(linksOf(readShortcutFolder(dir.file("Favorites"))),
              expectedInFolders(links, 1000, ""));
}

TEST(ShortcutFolder, ReadsTheAddressAsWindowsWritesIt)
{
    EXPECT_EQ(shortcutAddress("[InternetShortcut]\nURL=https://a.example/\n"),
              "https://a.example/");
    EXPECT_EQ(shortcutAddress("[internetshortcut]\r\nurl = https://a.example/\r\n"),
              "https://a.example/");
    EXPECT_EQ(shortcutAddress(
                  "[Other]\nURL=https://no.example/\n[InternetShortcut]\nURL=https://a.example/\n"),
              "https://a.example/");
    EXPECT_EQ(shortcutAddress("\xEF\xBB\xBF[InternetShortcut]\nURL=https://a.example/\n"),
              "https://a.example/");
    EXPECT_EQ(shortcutAddress(utf16("[InternetShortcut]\r\nURL=https://a.example/\r\n")),
              "https://a.example/");
    const std::string longAddress = "https://a.example/?q=" + std::string(100'000, 'x');
    EXPECT_EQ(shortcutAddress("[InternetShortcut]\nURL=" + longAddress + "\n"), longAddress);
    // A URL line before any section header yields an empty address, not an error.
    EXPECT_EQ(shortcutAddress("URL=https://outside.example/\n"), "");
}

// What would take the walk outside the tree, round in a loop, or into a read that never ends:
// a link to the folder above, a link to a device, a FIFO named like a shortcut.
TEST(ShortcutFolder, NeitherFollowsLinkedFoldersNorOpensFifosOrDevices)
{
    TempDir dir;
    const std::string root = dir.file("Favorites");
    fs::create_directories(root + "/Sub");
    writeBytes(root + "/Sub/A.url", shortcut("https://a.example/"));
    // The target is relative to Sub, so it leads back to Favorites and following it would recurse.
    fs::create_directory_symlink("..", root + "/Sub/Loop");
    fs::create_directory_symlink("/", root + "/Root.url");
    fs::create_symlink("/dev/zero", root + "/Zero.url");
    // A link to a regular file is still read, and takes its title from its own name, not the
    // target's.
    fs::create_symlink(root + "/Sub/A.url", root + "/Linked.url");
    ASSERT_EQ(::mkfifo((root + "/Pipe.url").c_str(), 0600), 0);
    // The read runs on its own thread so that a blocked open can be timed out instead of hanging
    // the test.
    auto reading =
        std::async(std::launch::async, [&] { return linksOf(readShortcutFolder(root)); });
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Let a reader stuck on the FIFO go before failing.
        const int fd = ::open((root + "/Pipe.url").c_str(), O_WRONLY | O_NONBLOCK);
        // Opening the write end lets a reader blocked in open continue, and closing it gives that
        // reader end of file. This matters because FAIL returns, and the destructor of a future
        // from std::async waits for its thread.
        if (fd >= 0)
            ::close(fd);
        FAIL() << "the walk did not end";
    }
    const Links expected = {{"https://a.example/", "A", "Sub"},
                            {"https://a.example/", "Linked", ""}};
    EXPECT_EQ(reading.get(), expected);
}

struct BoundCase {
    const char* name;
    FolderBounds bounds;
    std::string error;
};

class FolderBound : public testing::TestWithParam<BoundCase> {};

// Each bound, set low by the test, refuses a folder that passes it.
TEST_P(FolderBound, RefusesAFolderPastIt)
{
    TempDir dir;
    const std::string root = dir.file("Favorites");
    std::string deep = root;
    // Makes five nested folders, d0 to d4, one more than the Depth case allows.
    for (int d = 0; d < 5; ++d)
        deep += "/d" + std::to_string(d);
    fs::create_directories(deep);
    for (int i = 0; i < 20; ++i)
        writeBytes(root + "/" + std::to_string(i) + ".url",
                   shortcut("https://a.example/" + std::to_string(i)));
    // Brings the tree to 26 entries: 5 folders, 20 small shortcuts and this one. That is one over
    // the Entries limit of 25, and its 2000 x's alone exceed the 1000-byte limit.
    writeBytes(deep + "/Big.url", shortcut("https://big.example/?" + std::string(2000, 'x')));
    const std::string what = damageOf([&] { readShortcutFolder(root, GetParam().bounds); });
    EXPECT_NE(what.find(GetParam().error), std::string::npos) << what;
    // The same tree reads completely under the default bounds, 20 + 1 links, which shows that the
    // lowered bound caused the refusal.
    EXPECT_EQ(readShortcutFolder(root).size(), 21u);
}

// Each case tightens one bound and leaves the other two loose enough for this tree, so the message
// identifies which one was hit. The names become part of the test names, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FolderBound,
    testing::Values(
        BoundCase{"Entries", FolderBounds{25, 64, 1 << 20}, "more than 25 files and folders"},
        BoundCase{"Depth", FolderBounds{1000, 4, 1 << 20}, "nested more than 4 deep"},
        BoundCase{"ShortcutSize", FolderBounds{1000, 64, 1000}, "larger than 1000 bytes"}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

} // namespace
