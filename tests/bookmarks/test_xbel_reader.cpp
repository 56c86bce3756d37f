#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/XbelReader.h"
#include "support/BookmarkTestSupport.h"
#include "support/DamageOf.h"

#include <gtest/gtest.h>

using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::readXbel;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::damageOf;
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

// A document type that declares an entity is refused before anything of it is used, whatever
// the entity is: a local file (never read), a text that would multiply inside an attribute value
// (libxml2 expands those whatever its options), a parameter entity, or a declaration that is
// never referred to; in UTF-16 as in UTF-8. The message names the first entity declared.
TEST(Xbel, RefusesADocumentTypeThatDeclaresEntities)
{
    TempDir dir;
    writeBytes(dir.file("secret.txt"), "TOP-SECRET-CONTENT");
    const std::string body = "<xbel version=\"1.0\">\n"
                             "  <bookmark href=\"https://a.example/&inner;\"><title>A</title>"
                             "</bookmark>\n</xbel>\n";
    struct Case {
        std::string declarations;
        std::string named;
    };
    const Case cases[] = {
        {"<!ENTITY secret SYSTEM \"file://" + dir.file("secret.txt") + "\">", "secret"},
        {"<!ENTITY inner \"expanded\">", "inner"},
        {"<!ENTITY % remote SYSTEM \"http://127.0.0.1:9/dtd\">", "remote"},
        {"<!ENTITY picture SYSTEM \"p.gif\" NDATA gif>", "picture"},
        {"<!ELEMENT xbel ANY><!ENTITY unused \"never referred to\">", "unused"},
    };
    for (const Case& c : cases) {
        const std::string xbel =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE xbel [\n" + c.declarations + "\n]>\n" + body;
        const std::string expected =
            "the file declares an XML entity (" + c.named + "), which a bookmark file never needs";
        EXPECT_EQ(damageOf([&] { readXbel(xbel); }), expected) << c.declarations;
        std::string utf16 = "\xFF\xFE";
        for (const char ch : xbel) {
            utf16 += ch;
            utf16 += '\0';
        }
        writeBytes(dir.file("utf16.xbel"), utf16);
        EXPECT_EQ(damageOf([&] { readBookmarkSource(dir.file("utf16.xbel")); }), expected)
            << c.declarations;
    }
    // A document type without declarations, as XBEL files carry it, reads.
    const std::string plain =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE xbel PUBLIC "
        "\"+//IDN python.org//DTD XML Bookmark Exchange Language 1.0//EN//XML\" "
        "\"http://www.python.org/topics/xml/dtds/xbel-1.0.dtd\">\n"
        "<xbel version=\"1.0\"><bookmark href=\"https://a.example/\">"
        "<title>A</title></bookmark></xbel>\n";
    const Links expected = {{"https://a.example/", "A", ""}};
    EXPECT_EQ(linksOf(readXbel(plain)), expected);
}

// libxml2's bound on nesting holds: 250 levels of folders read, 300 are refused in one line.
TEST(Xbel, ReadsFoldersToLibxml2sNestingBound)
{
    auto nested = [](int depth) {
        std::string xbel = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
        for (int d = 0; d < depth; ++d)
            xbel += "<folder><title>f</title>\n";
        xbel += "<bookmark href=\"https://deep.example/\"><title>Deep</title></bookmark>\n";
        for (int d = 0; d < depth; ++d)
            xbel += "</folder>\n";
        return xbel + "</xbel>\n";
    };
    const auto list = readXbel(nested(250));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.folderPath(list.folder(0)).size(), 250u * 2 - 1);
    EXPECT_EQ(damageOf([&] { readXbel(nested(300)); }),
              "line 258: the document is nested more than 256 deep");
}

// Attribute values as libxml2's tree gives them: character references replaced (an "&amp;" comes
// through the parser as "&#38;" to be read again), and a default the document type declares taken
// as it stands there.
TEST(Xbel, ReadsAttributesAsTheTreeGivesThem)
{
    const std::string xbel =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE xbel [<!ATTLIST bookmark href CDATA \"http://d.example/?a=1&amp;b=2\">]>\n"
        "<xbel version=\"1.0\"><bookmark><title>T1</title></bookmark>"
        "<bookmark href=\"http://b/?x=1&amp;y=&#38;&#x26;&lt;&#60;&#xe9;\"><title>T2 &amp; "
        "&#38; x</title></bookmark></xbel>\n";
    const Links expected = {
        {"http://d.example/?a=1&#38;b=2", "T1", ""},
        {"http://b/?x=1&y=&&<<\u00e9", "T2 & & x", ""},
    };
    EXPECT_EQ(linksOf(readXbel(xbel)), expected);
}

// libxml2's bound on one text node (10,000,000 bytes, its first piece taken whole) holds for a
// title that the parser hands over line by line.
TEST(Xbel, HoldsATitleToLibxml2sTextBound)
{
    auto titled = [](int lines) {
        std::string line;
        for (int i = 0; i < 9; ++i)
            line += "abcdefghij";
        std::string xbel = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark "
                           "href=\"http://a/\"><title>";
        for (int i = 0; i < lines; ++i)
            xbel += line + "\n";
        return xbel + "</title></bookmark></xbel>\n";
    };
    const auto list = readXbel(titled(100000));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.title(0).size(), 100000u * 91 - 1);
    EXPECT_EQ(damageOf([&] { readXbel(titled(110000)); }),
              "line 109895: xmlSAX2Characters: huge text node");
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
    // Four bytes that name an encoding libxml2 cannot read: its complaint while it looks at
    // them comes before the reader is ready to keep it.
    EXPECT_EQ(damageOf([] { readXbel(std::string("\0\0<\0<xbel/>", 11)); }),
              "the XML reader stopped");
}

} // namespace
