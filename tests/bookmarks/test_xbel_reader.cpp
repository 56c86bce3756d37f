#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/XbelReader.h"
#include "support/BookmarkTestSupport.h"

#include <gtest/gtest.h>

using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::readXbel;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::fixture;
using havenlist::test::Links;
using havenlist::test::linksOf;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace {

TEST(Xbel, ReadsEveryBookmarkWithItsTitleAndFolder)
{
    const std::string bytes = fixture("desktop.xbel");
    EXPECT_EQ(recogniseSource(bytes), SourceFormat::Xbel);
    const Links expected = {
        {"file:///home/user/Documents", "Documents", ""},
        {"https://www.debian.org/releases/bookworm/", "Debian 12 \u201cbookworm\u201d",
         "Linux & Free Software"},
        {"https://www.example.org/?a=1&b=2", "KDE <Plasma>", "Linux & Free Software/Desktops"},
        {"https://untitled.example.org/", "", "Linux & Free Software/Desktops"},
        {"https://www.example.com/last", "Last line", ""},
    };
    EXPECT_EQ(linksOf(readXbel(bytes)), expected);
}

// An external entity naming a local file is neither fetched nor expanded; nor is an internal one
// (so no entity can multiply the text). The reference stays in the title as written.
TEST(Xbel, NeverPullsInWhatAnEntityNames)
{
    TempDir dir;
    writeBytes(dir.file("secret.txt"), "TOP-SECRET-CONTENT");
    const std::string xbel =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE xbel [\n"
        "  <!ENTITY secret SYSTEM \"file://" +
        dir.file("secret.txt") +
        "\">\n"
        "  <!ENTITY inner \"expanded\">\n"
        "  <!ENTITY % remote SYSTEM \"http://127.0.0.1:9/dtd\">\n"
        "]>\n"
        "<xbel version=\"1.0\">\n"
        "  <bookmark href=\"https://a.example/\"><title>A &secret; B</title></bookmark>\n"
        "  <bookmark href=\"https://b.example/\"><title>&inner;</title></bookmark>\n"
        "</xbel>\n";
    writeBytes(dir.file("entity.xbel"), xbel);
    const Links links = linksOf(readBookmarkSource(dir.file("entity.xbel")));
    const Links expected = {{"https://a.example/", "A &secret; B", ""},
                            {"https://b.example/", "&inner;", ""}};
    EXPECT_EQ(links, expected);
}

TEST(Xbel, ReadsAnyFolderDepth)
{
    std::string xbel = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
    for (int d = 0; d < 10'000; ++d)
        xbel += "<folder><title>f</title>\n";
    xbel += "<bookmark href=\"https://deep.example/\"><title>Deep</title></bookmark>\n";
    for (int d = 0; d < 10'000; ++d)
        xbel += "</folder>\n";
    xbel += "</xbel>\n";
    const auto list = readXbel(xbel);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.folderPath(list.folder(0)).size(), 10'000u * 2 - 1);
}

TEST(Xbel, RefusesDamagedXmlAndOtherDocuments)
{
    const std::string whole = fixture("desktop.xbel");
    EXPECT_THROW(readXbel(whole.substr(0, whole.size() - 20)), DamagedBookmarkFile);
    EXPECT_THROW(readXbel("<xbel><bookmark href=\"a\"><title>x</bookmark></xbel>"),
                 DamagedBookmarkFile);
    EXPECT_THROW(readXbel("<xbel><bookmark href=\"a\" href=\"b\"/></xbel>"), DamagedBookmarkFile);
    EXPECT_THROW(readXbel("<xbel><bookmark href=\"a\"/></xbel><xbel/>"), DamagedBookmarkFile);
    EXPECT_THROW(readXbel("<?xml version=\"1.0\"?><rss><channel/></rss>"), NotBookmarkFile);
}

} // namespace
