/*
 * Checks the reading of Firefox's JSON bookmark backups, both as plain text and in the compressed
 * jsonlz4 form. Backups come from a fixture, a generator or strings built in place, and
 * firefoxJsonLz4 wraps the same JSON so that both forms can be held to one expected result. Some
 * tests call a format's reader directly, while others go through readBookmarkBytes, which has to
 * recognise the format first. The refusal tests alter a small compressed backup's header or length
 * and look for the matching reason in the error text.
 */
#include "bench/BookmarkSources.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/FirefoxJsonReader.h"
#include "support/DamageOf.h"
#include "support/GeneratedLinks.h"

#include <gtest/gtest.h>

#include <string>

using havenlist::firefoxBackupJson;
using havenlist::firefoxJsonLz4;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkBytes;
using havenlist::bookmarks::readFirefoxJson;
using havenlist::bookmarks::readFirefoxJsonLz4;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::bookmarks::SourceInput;
using havenlist::test::damageOf;
using havenlist::test::expectedInFolders;
using havenlist::test::fixture;
using havenlist::test::generatedLinks;
using havenlist::test::Links;
using havenlist::test::linksOf;

namespace {

// The order matters, since the lists are compared element by element. Folder paths start at the
// built-in folder, with no part for the root above it.
const Links kBackupLinks = {
    {"https://support.mozilla.org/products/firefox", "Get Help", "Bookmarks Menu/Mozilla Firefox"},
    {"https://support.mozilla.org/kb/customize-firefox-controls-buttons-and-toolbars",
     "Customize Firefox", "Bookmarks Menu/Mozilla Firefox"},
    {"https://recettes.example.fr/p%C3%A2t%C3%A9?x=1&y=2",
     "P\u00e2t\u00e9 en cro\u00fbte \u2014 recette", "Bookmarks Menu"},
    {"https://www.example.com/?q=a&b=%C3%A9", "Say \"hi\" \\ back", "Bookmarks Toolbar"},
    {"https://ja.wikipedia.org/wiki/%E6%9D%B1%E4%BA%AC", "\u6771\u4eac \u2014 Wikipedia",
     "Other Bookmarks"},
    {"https://m.example.com/", "On the phone", "Mobile Bookmarks"},
};

// As places.sqlite reads: the built-in folders as Firefox names them, separators and the tags
// folder's copies left out, the saved search counted; the same from the daily compressed copy.
TEST(FirefoxBackup, ReadsEveryLinkAsThePlacesDatabaseWould)
{
    const std::string json = fixture("firefox_backup.json");
    const std::string lz4 = firefoxJsonLz4(json);
    EXPECT_EQ(recogniseSource(json), SourceFormat::FirefoxJson);
    EXPECT_EQ(recogniseSource(lz4), SourceFormat::FirefoxJsonLz4);
    // The plain text goes straight to its reader, the compressed copy through format recognition,
    // so both routes must give the same links and the same saved search count.
    for (const auto& list : {readFirefoxJson(SourceInput{json}), readBookmarkBytes(lz4)}) {
        EXPECT_EQ(linksOf(list), kBackupLinks);
        EXPECT_EQ(list.savedSearches, 1u);
    }
}

TEST(FirefoxBackup, ReadsAHundredThousandLinksPlainAndCompressed)
{
    const auto links = generatedLinks(100'000);
    const std::string json = firefoxBackupJson(links, 1000);
    // The 1000 must match the one given to firefoxBackupJson, or the expected folders would not be
    // those in the backup.
    const Links expected = expectedInFolders(links, 1000, "Bookmarks Menu");
    EXPECT_EQ(linksOf(readBookmarkBytes(json)), expected);
    EXPECT_EQ(linksOf(readBookmarkBytes(firefoxJsonLz4(json))), expected);
}

// Without recursion: a link ten thousand folders down, and the folder after it.
TEST(FirefoxBackup, ReadsAnyDepth)
{
    std::string json = R"({"type":"text/x-moz-place-container","root":"placesRoot","children":[)";
    for (int d = 0; d < 10'000; ++d)
        json += R"({"title":"f","type":"text/x-moz-place-container","children":[)";
    json += R"({"title":"Deep","type":"text/x-moz-place","uri":"https://deep.example/"})";
    for (int d = 0; d < 10'000; ++d)
        json += "]}";
    json += R"(,{"title":"Last","type":"text/x-moz-place","uri":"https://last.example/"}]})";
    const auto list = readBookmarkBytes(json);
    ASSERT_EQ(list.size(), 2u);
    // The root has no title and adds nothing to the path, so 10,000 names of one byte are joined
    // by 9,999 slashes: 19,999 bytes.
    EXPECT_EQ(list.folderPath(list.folder(0)).size(), 10'000u * 2 - 1);
    // An empty folder path shows that the reader came all the way back up to the untitled root.
    EXPECT_EQ(linksOf(list)[1], (havenlist::test::Link{"https://last.example/", "Last", ""}));
}

struct Lz4Case {
    const char* name;
    std::string bytes;
    std::string error; // a part of what the refusal says
};

// Overwrites the unpacked size, which is stored in bytes 8 to 11, lowest byte first, after the
// eight-byte magic: 60 becomes 3C 00 00 00. The compressed block stays as it was, and since the
// text is taken by value, so does the caller's copy.
std::string withDeclaredSize(std::string lz4, std::uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        lz4[8 + i] = static_cast<char>(size >> (8 * i));
    return lz4;
}

class Lz4Refusal : public testing::TestWithParam<Lz4Case> {};

// The header's size is held to what the block can hold before any room is made: 100 MB from
// under a kilobyte, or 4 GB, is refused at once; a block that unpacks to another size is too.
TEST_P(Lz4Refusal, RefusesAHeaderTheBlockCannotKeep)
{
    const std::string what = damageOf([&] { readFirefoxJsonLz4(GetParam().bytes); });
    EXPECT_NE(what.find(GetParam().error), std::string::npos) << what;
}

// This JSON is 51 bytes long, so the declared sizes 60 and 40 used below lie just above and below
// the true one.
const std::string kSmall = firefoxJsonLz4(R"({"type":"text/x-moz-place-container","children":[]})");

// LZ4 expands a block at most about 255 times, so 53 bytes can give some 13,500, far from 100
// million. The 4 GB case adds 20 million bytes so that its block could hold the declared size by
// that measure, which leaves the fixed bound of 512 MiB to refuse it. Cut at 10, the file ends
// within its 12-byte header; cut at 30, it keeps 18 bytes of the block, enough for the size check
// but not for unpacking.
INSTANTIATE_TEST_SUITE_P(
    Headers, Lz4Refusal,
    testing::Values(Lz4Case{"HundredMegabytesFromAFewBytes", withDeclaredSize(kSmall, 100'000'000),
                            "more than 53 compressed bytes can hold"},
                    Lz4Case{"FourGigabytes",
                            withDeclaredSize(kSmall + std::string(20'000'000, '\0'), 0xFFFFFFFF),
                            "more than the 536870912 a bookmark backup is allowed"},
                    Lz4Case{"LargerThanTheBlock", withDeclaredSize(kSmall, 60),
                            "does not unpack to the declared size"},
                    Lz4Case{"SmallerThanTheBlock", withDeclaredSize(kSmall, 40), "damaged"},
                    Lz4Case{"CutInTheHeader", kSmall.substr(0, 10), "ends inside its header"},
                    Lz4Case{"CutInTheBlock", kSmall.substr(0, 30), "damaged"}),
    [](const testing::TestParamInfo<Lz4Case>& info) { return std::string(info.param.name); });

// The fixed bound, set low by the test: a genuine block that unpacks to more is refused.
TEST(FirefoxBackup, RefusesABackupThatUnpacksPastTheLimit)
{
    const std::string json = firefoxBackupJson(generatedLinks(10'000), 1000);
    const std::string lz4 = firefoxJsonLz4(json);
    // The limit is inclusive: a backup of exactly that many bytes is read, and one byte less
    // refuses it.
    EXPECT_EQ(readFirefoxJsonLz4(lz4, json.size()).size(), 10'000u);
    EXPECT_THROW(readFirefoxJsonLz4(lz4, json.size() - 1), DamagedBookmarkFile);
}

TEST(FirefoxBackup, RefusesOtherJsonAndDamagedJson)
{
    EXPECT_THROW(readFirefoxJson(SourceInput{"[1, 2]"}), NotBookmarkFile);
    std::string cut = fixture("firefox_backup.json");
    cut.resize(cut.size() / 2);
    EXPECT_THROW(readFirefoxJson(SourceInput{cut}), DamagedBookmarkFile);
    // The JSON was cut before compression, so the block unpacks correctly and the damage shows
    // only when the text inside is parsed.
    EXPECT_THROW(readBookmarkBytes(firefoxJsonLz4(cut)), DamagedBookmarkFile);
    EXPECT_THROW(readFirefoxJson(SourceInput{R"({"type":"text/x-moz-place-container"} {})"}),
                 DamagedBookmarkFile);
}

} // namespace
