// Reading what a drag carries: the payloads browsers and file managers send, what counts as a
// web address, which file a file drop names, and the path of the file argument.
#include "app/DroppedLinks.h"
#include "app/FileArgument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMimeData>
#include <QStringEncoder>
#include <QSysInfo>
#include <QUrl>

using namespace havenlist;

namespace {

using Links = std::vector<DroppedLink>;

// text/x-moz-url as a browser puts it on the drag: UTF-16 in the machine's order, no mark.
QByteArray mozUrl(const QString& text)
{
    // The size of a QString counts UTF-16 units, so the byte count is twice that: "Ab" gives 4
    // bytes. The closing zero that utf16() puts behind the text stays outside the count. The
    // constructor copies the bytes, so the result may outlive the string.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST(WebAddress, IsAnAbsoluteWebUrlWithAHost)
{
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"https://example.org/", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c#d", true},
        {"ftp://ftp.example.org/pub/file.txt", true},
        {"https://example.org/caf%C3%A9", true},
        {"https://xn--caf-dma.example/", true},
        {"http://127.0.0.1:8080/x", true},
        {"", false},
        {"example.org", false},
        {"www.example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org/", false},
        {"https://example.org/ a", false},
        {"file:///home/user/list.hvl", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"data:text/plain,hello", false},
        {"about:blank", false},
        {"sftp://host/file", false},
        {"see https://example.org", false},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the text is streamed to tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(isWebAddress(QString::fromUtf8(c.text)), c.address) << c.text;
}

// The host part decides: empty, localhost or this machine's own name gives the path, another host
// gives an empty string. Escapes are decoded as UTF-8 where they form it. A lone %E9 does not, and
// comes back as the single unit 0xDC00 + 0xE9 = 0xDCE9, so that the original byte can be recovered
// from the name.
TEST(LocalFile, IsAFileUrlOnThisMachine)
{
    const QString host = QSysInfo::machineHostName();
    const struct {
        QString url;
        QString path;
    } cases[] = {
        {"file:///home/user/list.hvl", "/home/user/list.hvl"},
        {"file:///home/user/My%20List%20%C3%A9.hvl", QString::fromUtf8("/home/user/My List é.hvl")},
        {"file://localhost/tmp/a.hvl", "/tmp/a.hvl"},
        // A name that is not UTF-8, as file managers send it: the byte kept, escaped.
        {"file:///tmp/caf%E9.hvl", QStringLiteral("/tmp/caf") + QChar(0xDCE9) + ".hvl"},
        {"file://" + host + "/tmp/a.hvl", "/tmp/a.hvl"},
        {"file://elsewhere.example/tmp/a.hvl", ""},
        {"file:relative.hvl", ""},
        {"sftp://host/tmp/a.hvl", ""},
        {"smb://server/share/a.hvl", ""},
        {"https://example.org/a.hvl", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localFileOf(QUrl(c.url)), c.path) << c.url.toStdString();
}

// Lines are read in pairs, address then title, and a missing title becomes an empty string. The
// format name does not settle the encoding, so the same function has to cope with UTF-16 without a
// mark, UTF-16 with a byte-order mark, and UTF-8.
TEST(MozUrl, GivesAddressAndTitlePairs)
{
    // The zero at the end of one payload is added as a QChar of its own, since a string literal
    // would be cut at an embedded zero. It must not turn up in the last title: "B" is expected,
    // not "B" plus a zero.
    const struct {
        const char* name;
        QByteArray data;
        Links links;
    } cases[] = {
        {"a link with its text",
         mozUrl("https://example.org/page\nExample page"),
         {{"https://example.org/page", "Example page"}}},
        {"a link without a title", mozUrl("https://example.org/"), {{"https://example.org/", ""}}},
        {"several links, CR LF ends, a zero at the end",
         mozUrl(QString("https://a.example/\r\nA\r\nhttps://b.example/\r\nB") + QChar(0)),
         {{"https://a.example/", "A"}, {"https://b.example/", "B"}}},
        {"a title outside Latin-1, blanks around",
         mozUrl(QString::fromUtf8("https://example.jp/\n  日本語のページ — ok  ")),
         {{"https://example.jp/", QString::fromUtf8("日本語のページ — ok")}}},
        {"big-endian with a byte-order mark",
         QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)
             .encode(QStringLiteral("https://example.org/\nTitle")),
         {{"https://example.org/", "Title"}}},
        {"UTF-8 from a sender that does not use UTF-16",
         QByteArray("https://example.org/\nTitle"),
         {{"https://example.org/", "Title"}}},
        {"nothing", QByteArray(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linksFromMozUrl(c.data), c.links) << c.name;
}

TEST(UriList, GivesOneLinkPerUriAndSkipsComments)
{
    // Four kinds of line in one list: a comment, a plain address, an empty line and an address
    // with blanks around it. Two links come out, trimmed, with empty titles because this format
    // has no place for one.
    EXPECT_EQ(linksFromUriList(
                  "# from a browser\r\nhttps://a.example/\r\n\r\n  https://b.example/x  \r\n"),
              (Links{{"https://a.example/", ""}, {"https://b.example/x", ""}}));
    // The last line counts even without a line end.
    EXPECT_EQ(linksFromUriList("https://a.example/"), (Links{{"https://a.example/", ""}}));
    EXPECT_EQ(linksFromUriList("# only a comment\n"), Links{});
}

TEST(PlainText, TakesEachLineThatIsAnAddress)
{
    const struct {
        const char* text;
        Links links;
    } cases[] = {
        {"https://example.org/", {{"https://example.org/", ""}}},
        {"  https://a.example/  \r\nhttps://b.example/\n",
         {{"https://a.example/", ""}, {"https://b.example/", ""}}},
        {"Links:\nhttps://a.example/\nsee also https://b.example/\n", {{"https://a.example/", ""}}},
        {"just some words", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linksFromText(QString::fromUtf8(c.text)), c.links) << c.text;
}

// The formats a browser's link drag and a file manager's file drag carry, as they carry them.
std::unique_ptr<QMimeData> browserLink(const QString& address, const QString& title)
{
    auto data = std::make_unique<QMimeData>();
    // Of the formats set here, this one pairs the address with its title in the form
    // linksFromMozUrl reads; the uri-list and the plain text below carry the address alone.
    data->setData("text/x-moz-url", mozUrl(address + "\n" + title));
    data->setData("text/uri-list", (address + "\r\n").toUtf8());
    data->setData("text/html", ("<a href=\"" + address + "\">" + title + "</a>").toUtf8());
    data->setText(address);
    return data;
}

std::unique_ptr<QMimeData> fileManager(const QByteArray& uriList)
{
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", uriList);
    data->setText(QString::fromUtf8(uriList));
    return data;
}

std::unique_ptr<QMimeData> plainText(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// The cases fix an order of precedence. A local file in the uri-list wins over links beside it;
// otherwise the web addresses of the list are the links, with titles looked up in the other
// formats; plain text serves when it is all the drag has.
TEST(DropContents, TellsFilesFromLinksAndRefusesTheRest)
{
    using Kind = DropContents::Kind;
    // The table owns its payloads through unique_ptr, so a row cannot be copied and the loop below
    // has to go over references.
    const struct {
        const char* name;
        std::unique_ptr<QMimeData> data;
        Kind kind;
        QString file;
        Links links;
    } cases[] = {
        {"a browser's link: the title comes from text/x-moz-url",
         browserLink("https://example.org/", "Example"),
         Kind::Links,
         {},
         {{"https://example.org/", "Example"}}},
        {"a browser's link as Qt on X11 shows it: the title from _NETSCAPE_URL",
         [] {
             // The lambda is called on the spot, which lets a payload with an extra format stand
             // inside the table. Starting from fileManager leaves text/x-moz-url out, so the title
             // can come from nowhere but the format added next.
             auto data = fileManager("https://example.org/\r\n");
             // Address and title on two lines as in text/x-moz-url, but in UTF-8. The É shows
             // whether the bytes are decoded as such.
             data->setData("_NETSCAPE_URL",
                           QString::fromUtf8("https://example.org/\nÉtude").toUtf8());
             return data;
         }(),
         Kind::Links,
         {},
         {{"https://example.org/", QString::fromUtf8("Étude")}}},
        {"a browser's javascript: link",
         browserLink("javascript:void(0)", "Run"),
         Kind::Nothing,
         {},
         {}},
        {"links in a uri-list alone",
         fileManager("https://a.example/\r\nmailto:x@example.org\r\nhttps://b.example/\r\n"),
         Kind::Links,
         {},
         {{"https://a.example/", ""}, {"https://b.example/", ""}}},
        {"a local file",
         fileManager("file:///home/user/list.hvl\r\n"),
         Kind::File,
         "/home/user/list.hvl",
         {}},
        {"several files: the first",
         fileManager("file:///tmp/one.hvl\r\nfile:///tmp/two.hvl\r\n"),
         Kind::File,
         "/tmp/one.hvl",
         {}},
        {"a file elsewhere first, then a local one",
         fileManager("file://elsewhere.example/a.hvl\r\nfile:///tmp/b.hvl\r\n"),
         Kind::File,
         "/tmp/b.hvl",
         {}},
        {"files elsewhere only",
         fileManager("file://elsewhere.example/a.hvl\r\n"),
         Kind::Nothing,
         {},
         {}},
        {"a remote file of a file manager",
         fileManager("sftp://host/home/user/list.hvl\r\n"),
         Kind::Nothing,
         {},
         {}},
        {"a file and then a link: a file drop",
         fileManager("file:///tmp/a.hvl\r\nhttps://x.example/\r\n"),
         Kind::File,
         "/tmp/a.hvl",
         {}},
        {"a uri-list of several links whose text/x-moz-url names the first alone",
         [] {
             auto data = fileManager("https://a.example/\r\nhttps://b.example/\r\n");
             // The uri-list decides which links there are. Taking them from this shorter format
             // would lose b.example.
             data->setData("text/x-moz-url", mozUrl("https://a.example/\r\n"));
             return data;
         }(),
         Kind::Links,
         {},
         {{"https://a.example/", ""}, {"https://b.example/", ""}}},
        {"titles kept where text/x-moz-url has them",
         [] {
             auto data = fileManager("https://a.example/\r\nhttps://b.example/\r\n");
             // The title belongs to the second URI, so it has to be matched by address. Matching
             // by position would give "B" to a.example.
             data->setData("text/x-moz-url", mozUrl("https://b.example/\nB"));
             return data;
         }(),
         Kind::Links,
         {},
         {{"https://a.example/", ""}, {"https://b.example/", "B"}}},
        {"plain text addresses",
         plainText("https://a.example/\nhttps://b.example/"),
         Kind::Links,
         {},
         {{"https://a.example/", ""}, {"https://b.example/", ""}}},
        {"plain text without an address", plainText("hello world"), Kind::Nothing, {}, {}},
        {"a plain path is text, not a file", plainText("/tmp/a.hvl"), Kind::Nothing, {}, {}},
        {"an empty drag", std::make_unique<QMimeData>(), Kind::Nothing, {}, {}},
    };
    for (const auto& c : cases) {
        const DropContents contents = dropContentsOf(*c.data);
        // Kind, file and links are compared for each row, so a leftover path in a link drop, or
        // links beside a file, fails too.
        EXPECT_EQ(contents.kind, c.kind) << c.name;
        EXPECT_EQ(contents.file, c.file) << c.name;
        EXPECT_EQ(contents.links, c.links) << c.name;
    }
}

TEST(DropContents, ReadsAHundredThousandLinkUriList)
{
    QByteArray uriList;
    for (int i = 0; i < 100000; ++i)
        uriList += "https://site" + QByteArray::number(i) +
                   ".example/path/page?id=" + QByteArray::number(i) + "\r\n";
    // The QMimeData is a temporary that is gone after this statement, while the checks below still
    // read the contents. The result must therefore not point into the payload.
    const DropContents contents = dropContentsOf(*fileManager(uriList));
    // ASSERT here and on the size, because front() and back() on an empty list would be undefined.
    ASSERT_EQ(contents.kind, DropContents::Kind::Links);
    ASSERT_EQ(contents.links.size(), 100000u);
    EXPECT_EQ(contents.links.front().address, "https://site0.example/path/page?id=0");
    // Counting starts at 0, so the last of 100000 links carries the number 99999.
    EXPECT_EQ(contents.links.back().address, "https://site99999.example/path/page?id=99999");
}

TEST(FileArgument, IsAPathFromTheCurrentFolderOrALocalFileUri)
{
    // The expected paths are built from the folder the test happens to run in, the same one a
    // relative argument is resolved against.
    const QString here = QDir::currentPath();
    // Paths come back cleaned: "./sub/../list.hvl" loses its detour. The cleaning also shows in
    // the row for a foreign host, where the two slashes after "file:" become one once the argument
    // is taken as a relative name.
    const struct {
        QString argument;
        QString path;
    } cases[] = {
        {"/tmp/list.hvl", "/tmp/list.hvl"},
        {"list.hvl", here + "/list.hvl"},
        {"./sub/../list.hvl", here + "/list.hvl"},
        {"file:///tmp/My%20List.hvl", "/tmp/My List.hvl"},
        {"FILE:///tmp/a.hvl", "/tmp/a.hvl"},
        {"file://localhost/tmp/a.hvl", "/tmp/a.hvl"},
        // A name that is not UTF-8, as file managers send it: the byte kept, escaped.
        {"file:///tmp/caf%E9.hvl", QStringLiteral("/tmp/caf") + QChar(0xDCE9) + ".hvl"},
        // Not a file on this machine: taken as a name, which then is not found.
        {"file://elsewhere.example/a.hvl", here + "/file:/elsewhere.example/a.hvl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOfFileArgument(c.argument), c.path) << c.argument.toStdString();
}

} // namespace
