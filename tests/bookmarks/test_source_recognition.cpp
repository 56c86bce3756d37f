/*
 * Checks that the format of a bookmark source is told from its content, and that a file which
 * cannot be taken is refused after little reading. Short heads go straight to recogniseSource,
 * whose answer is compared with the expected format. The size tests write a few bytes, stretch the
 * file with truncate and hand its path to readBookmarkSource, which must throw. Their cost is the
 * difference between two bytesRead counts taken around that call, so they need Linux's /proc and
 * no other reading in the process meanwhile.
 */
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "collection/support/TempDir.h"
#include "support/BookmarkTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

using havenlist::bookmarks::kRecognitionBytes;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::readBookmarkSource;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::fixture;
using havenlist::test::TempDir;

namespace {

struct RecognitionCase {
    const char* name;
    // A std::string and not a char pointer, because a head may hold zero bytes: the compressed
    // backup's is built with its length, 12, where a bare literal would end after the 7 characters
    // of mozLz40.
    std::string head;
    SourceFormat format;
};

// The instantiated tests run under Heads/Recognition, so the plain TEST further down can use the
// suite name Recognition without the two fixtures clashing.
class Recognition : public testing::TestWithParam<RecognitionCase> {};

TEST_P(Recognition, TellsTheFormatByContent)
{
    EXPECT_EQ(recogniseSource(GetParam().head), GetParam().format);
}

// Fills the whole recognition window by itself, so what follows it lies beyond the bytes that may
// decide: in JsonWhoseMarkComesTooLate the roots key comes after it and the answer must be
// Unknown.
const std::string kPadding(kRecognitionBytes, ' ');

// Heads that must be recognised stand beside look-alikes that must not. In ArrayOfOtherObjects
// only the second object has a url, which is too late; in ProseWithCommas the word url is part of
// a longer field and so names no column.
INSTANTIATE_TEST_SUITE_P(
    Heads, Recognition,
    testing::Values(
        RecognitionCase{"ChromiumByItsRoots", R"({"checksum": "0", "roots": {"bookmark_bar": {)",
                        SourceFormat::ChromiumJson},
        RecognitionCase{
            "FirefoxBackupByItsNodeType",
            R"({"guid":"root________","title":"","index":0,"id":1,"typeCode":2,"type":"text/x-moz-place-container")",
            SourceFormat::FirefoxJson},
        RecognitionCase{"FirefoxBackupWithTheUtf8Mark", "\xEF\xBB\xBF{\"root\":\"placesRoot\"",
                        SourceFormat::FirefoxJson},
        RecognitionCase{"JsonOfAnotherKind",
                        R"({"name": "package", "version": "1.0", "dependencies": {}})",
                        SourceFormat::Unknown},
        RecognitionCase{"JsonWhoseMarkComesTooLate",
                        "{\"pad\": \"" + kPadding + "\", \"roots\": {}}", SourceFormat::Unknown},
        RecognitionCase{"LinkArray", R"([{"href": "https://a.example/", "description": "A"})",
                        SourceFormat::LinkListJson},
        RecognitionCase{"ArrayOfOtherObjects",
                        R"([{"id": 1, "name": "x"}, {"url": "https://late.example/"}])",
                        SourceFormat::Unknown},
        RecognitionCase{"ArrayOfTexts", R"(["https://a.example/", "https://b.example/"])",
                        SourceFormat::Unknown},
        RecognitionCase{"EmptyArray", "[]", SourceFormat::Unknown},
        RecognitionCase{"CsvHeader",
                        "title,url,time_added,tags,status\r\nA,https://a.example/,1,,unread\r\n",
                        SourceFormat::LinkCsv},
        RecognitionCase{"QuotedCsvHeader", "\"URL\",\"Title\"\nhttps://a.example/,A\n",
                        SourceFormat::LinkCsv},
        RecognitionCase{"CsvWithoutAnAddressColumn", "id,name,size\n1,a,2\n",
                        SourceFormat::Unknown},
        RecognitionCase{"TextThatMentionsUrls",
                        "url: https://a.example/\nSee the url, then the title.\n",
                        SourceFormat::Unknown},
        RecognitionCase{"ProseWithCommas", "My links, url and all, are here\nhttps://a.example/\n",
                        SourceFormat::Unknown},
        RecognitionCase{"Collection", "Havenlist v.1.0\r\n1\r\nhttps://a.example/\r\n\r\n",
                        SourceFormat::Unknown},
        RecognitionCase{
            "NetscapeWithoutDoctype",
            "<TITLE>Bookmarks</TITLE>\n<DL><p>\n  <DT><A HREF=\"https://a.example/\">A</A>\n",
            SourceFormat::NetscapeHtml},
        RecognitionCase{"NetscapeFolderFirst",
                        "<dl>\n<dt>\n  <h3>Recipes</h3>\n<dl><dt><a href=x>X</a>",
                        SourceFormat::NetscapeHtml},
        RecognitionCase{"WebPageWithALink",
                        "<html><body><p><a href=\"https://a.example/\">A</a></p></body></html>",
                        SourceFormat::Unknown},
        RecognitionCase{"DefinitionListOfWords",
                        "<html><dl><dt>Term</dt><dd>Meaning</dd></dl></html>",
                        SourceFormat::Unknown},
        RecognitionCase{"XmlPlist",
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
                        "1.0//EN\" \"x\">\n",
                        SourceFormat::SafariPlist},
        RecognitionCase{"BinaryPlist", std::string("bplist00\xD1\x01\x02", 11),
                        SourceFormat::SafariPlist},
        RecognitionCase{"CompressedFirefoxBackup", std::string("mozLz40\0\x10\0\0\0", 12),
                        SourceFormat::FirefoxJsonLz4},
        RecognitionCase{"OtherXml",
                        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
                        SourceFormat::Unknown},
        RecognitionCase{"Blanks", "  \r\n\t ", SourceFormat::Unknown}),
    [](const testing::TestParamInfo<RecognitionCase>& info) {
        return std::string(info.param.name);
    });

// Bytes this process has read through read(2) and its kin, from the kernel's count.
long long bytesRead()
{
    // The kernel's rchar also counts bytes served from the page cache or from a hole in a sparse
    // file, so the result does not depend on what the disk had to do.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    // Splitting at white space leaves the colon on the key: a line with rchar: 4521 gives the text
    // "rchar:" and the number 4521.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

struct LargeCase {
    const char* name;
    std::string start; // then zeros up to 100 MB
};

class LargeUnknownFile : public testing::TestWithParam<LargeCase> {};

// A 100 MB file in no format is refused once its first 64 KB are read, whatever its start.
TEST_P(LargeUnknownFile, IsRefusedAfterItsFirst64Kilobytes)
{
    TempDir dir;
    const std::string path = dir.file("large");
    {
        // The inner scope closes the stream, so its buffered bytes are in the file before it is
        // stretched and read.
        std::ofstream out(path, std::ios::binary);
        out << GetParam().start;
    }
    // Growing a file this way adds zeros without writing them: 100 << 20 is 104,857,600 bytes,
    // nearly all of them a hole.
    ASSERT_EQ(::truncate(path.c_str(), 100 << 20), 0);
    const long long before = bytesRead();
    // Two failed counts of -1 would differ by 0 and pass the limit below with nothing measured.
    ASSERT_GE(before, 0);
    EXPECT_THROW(readBookmarkSource(path), NotBookmarkFile);
    // The count's own reading of /proc is a few hundred bytes.
    EXPECT_LE(bytesRead() - before, static_cast<long long>(kRecognitionBytes) + 4096);
}

// Except for Zeros, each start is longer than the recognition window, so the decision is made on
// text alone and the zeros after it are not what gives the file away.
INSTANTIATE_TEST_SUITE_P(Starts, LargeUnknownFile,
                         testing::Values(LargeCase{"Zeros", ""},
                                         LargeCase{"JsonObject", "{\"name\": \"" + kPadding},
                                         LargeCase{"Markup", "<html><body>" + kPadding},
                                         LargeCase{"Text", "Dear diary,\n" + kPadding}),
                         [](const testing::TestParamInfo<LargeCase>& info) {
                             return std::string(info.param.name);
                         });

// The readers that need a whole file in memory refuse one larger than they take by its size,
// before reading it: a sparse 3 GB property list, HTML or XBEL file, a 1 GB compressed backup.
TEST(Recognition, RefusesAFileTooLargeForItsReaderBeforeReadingIt)
{
    TempDir dir;
    // Both starts are of known formats, hence DamagedBookmarkFile below and not NotBookmarkFile.
    // The sizes are long long because 3 << 30, 3,221,225,472, does not fit a 32-bit int.
    for (const auto& [start, size] :
         {std::pair<std::string, long long>{"<?xml version=\"1.0\"?>\n<plist>", 3LL << 30},
          {std::string("mozLz40\0\xff\xff\xff\x1f", 12), 1LL << 30}}) {
        // The second round reuses the name; opening it for output empties the 3 GB file first, so
        // only the new start remains before the stretch.
        const std::string path = dir.file("large");
        {
            std::ofstream out(path, std::ios::binary);
            out << start;
        }
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
        const long long before = bytesRead();
        EXPECT_THROW(readBookmarkSource(path), havenlist::bookmarks::DamagedBookmarkFile) << start;
        EXPECT_LE(bytesRead() - before, static_cast<long long>(kRecognitionBytes) + 4096) << start;
    }
}

} // namespace
