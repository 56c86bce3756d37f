#include "bookmarks/MappedSource.h"
#include "bookmarks/NetscapeHtmlReader.h"
#include "collection/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using havenlist::bookmarks::BookmarkList;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::MappedSource;
using havenlist::bookmarks::readMapped;
using havenlist::bookmarks::readNetscapeHtml;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace {

// A bookmark file of many pages, so that cutting it leaves whole pages past its end.
std::string manyLinks(int count)
{
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < count; ++i)
        html += "<DT><A HREF=\"https://site" + std::to_string(i) + ".example/\">Site " +
                std::to_string(i) + "</A>\n";
    return html + "</DL><p>\n";
}

class MappedFile : public testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(path, manyLinks(20000));
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
    }
    void TearDown() override { ::close(fd); }

    TempDir dir;
    std::string path = dir.file("bookmarks.html");
    int fd = -1;
    std::size_t size = 0;
};

TEST_F(MappedFile, ReadsAsTheFileAndImportsItsLinks)
{
    const MappedSource mapped(fd, size);
    ASSERT_TRUE(mapped.isMapped());
    EXPECT_EQ(std::string(mapped.bytes()), manyLinks(20000));
    const BookmarkList list = readMapped(mapped, readNetscapeHtml);
    EXPECT_EQ(list.size(), 20000u);
    EXPECT_EQ(mapped.change(), "");
}

// Another program cutting the file short while it is read would end the program with a bus
// error; instead the rest reads as zeros and the import is refused, as it is when the file is
// cut within its last page or changed in place.
TEST_F(MappedFile, CutShortWhileReadReadsZerosAndRefusesTheImport)
{
    const MappedSource mapped(fd, size);
    ASSERT_TRUE(mapped.isMapped());
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    const std::string_view bytes = mapped.bytes();
    EXPECT_EQ(bytes.substr(0, 9), "<!DOCTYPE");
    EXPECT_EQ(bytes.find_first_not_of('\0', 8192), std::string_view::npos);
    EXPECT_EQ(mapped.change(), "the file was cut short while it was read");

    // What another program does to the file while it is read, and the refusal it must give,
    // whether the reader notices anything or reads on as if all were well.
    struct Change {
        const char* what;
        std::function<void(int fd, std::size_t size)> make;
        const char* refusal;
    };
    const Change changes[] = {
        {"cut to its first page", [](int f, std::size_t) { (void)::ftruncate(f, 100); },
         "the file was cut short while it was read"},
        // No bus error: the last page's tail just reads as zeros.
        {"cut within its last page",
         [](int f, std::size_t n) { (void)::ftruncate(f, static_cast<off_t>(n - 10)); },
         "the file was cut short while it was read"},
        {"overwritten in place",
         [](int f, std::size_t n) {
             // A change time one clock tick later than the mapping's.
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             (void)::pwrite(f, "x", 1, static_cast<off_t>(n / 2));
         },
         "the file changed while it was read"},
    };
    for (const Change& change : changes)
        for (const bool readerNotices : {false, true}) {
            ASSERT_EQ(::ftruncate(fd, 0), 0);
            writeBytes(path, manyLinks(20000));
            const MappedSource whole(fd, size);
            ASSERT_EQ(whole.change(), "");
            try {
                readMapped(whole, [&](std::string_view text) {
                    change.make(fd, size);
                    if (readerNotices)
                        return readNetscapeHtml(text);
                    // Reads every byte and makes nothing of them.
                    volatile std::size_t tags = std::count(text.begin(), text.end(), '<');
                    (void)tags;
                    return BookmarkList{};
                });
                ADD_FAILURE() << "a file " << change.what << " was imported";
            } catch (const DamagedBookmarkFile& e) {
                EXPECT_EQ(std::string(e.what()), change.refusal) << change.what;
            }
        }
}

// A bus error that is not a mapped source's still ends the program.
TEST_F(MappedFile, OtherBusErrorsStillEndTheProgram)
{
    const MappedSource mapped(fd, size); // puts the handler in place
    ASSERT_TRUE(mapped.isMapped());
    EXPECT_DEATH(
        {
            const TempDir other;
            const std::string name = other.file("other");
            writeBytes(name, std::string(3 * 4096, 'x'));
            const int otherFd = ::open(name.c_str(), O_RDWR);
            auto* p = static_cast<volatile char*>(
                ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, otherFd, 0));
            (void)::ftruncate(otherFd, 0);
            (void)p[2 * 4096];
        },
        "");
}

} // namespace
