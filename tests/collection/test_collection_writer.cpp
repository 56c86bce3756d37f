/*
 * Saves collections with writeCollection and checks the bytes on disk, the entries that
 * CollectionReader reads back and the names left in the folder. Most tests go through three
 * helpers: save fills a grid and writes it, load reads the file again, and saveCode turns a thrown
 * IoError into its number. The WriterRefusals tests prepare read-only, immutable or full places
 * and check that the old file still loads with its old entries and that no other file is left
 * beside it.
 */
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"
#include "collection/support/TempDir.h"
#include "support/Privileges.h"
#include "support/SystemSteps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using havenlist::CollectionReader;
using havenlist::IoError;
using havenlist::MemoryGrid;
using havenlist::writeCollection;
using havenlist::test::inPrivateMounts;
using havenlist::test::namesIn;
using havenlist::test::readBytes;
using havenlist::test::TempDir;
using havenlist::test::TmpfsMount;
using havenlist::test::writeBytes;

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Entries go into grid rows 1 and up, so n entries need n + 1 rows; row 0 is not touched.
void fill(MemoryGrid& grid, const Entries& entries)
{
    grid.setRowCount(static_cast<int>(entries.size()) + 1);
    for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
        grid.setCell(0, r + 1, entries[r].first);
        grid.setCell(1, r + 1, entries[r].second);
    }
}

void save(const std::string& path, const Entries& entries)
{
    MemoryGrid grid;
    fill(grid, entries);
    writeCollection(path, grid, static_cast<int>(entries.size()));
}

// A wrong signature comes back as an entry that no test expects, so the comparison fails and shows
// the reason in its output.
Entries load(const std::string& path)
{
    CollectionReader reader(path);
    if (!reader.signatureMatches())
        return {{"wrong signature", ""}};
    const auto loaded = reader.load();
    Entries out;
    for (int r = 0; r < loaded.entries.rowCount(); ++r)
        out.emplace_back(loaded.entries.cell(0, r), loaded.entries.cell(1, r));
    return out;
}

// 0 means that the save did not throw. Exceptions other than IoError are not caught.
int saveCode(const std::string& path, const Entries& entries)
{
    try {
        save(path, entries);
    } catch (const IoError& e) {
        return e.number();
    }
    return 0;
}

TEST(Writer, NewCollectionIsFourLines)
{
    TempDir dir;
    MemoryGrid grid;
    // The grid is used as constructed: it already has the one empty entry that the count of 1 asks
    // for.
    writeCollection(dir.file("new.hvl"), grid, 1);
    EXPECT_EQ(readBytes(dir.file("new.hvl")), "Havenlist v.1.0\r\n1\r\n\r\n\r\n");
    EXPECT_EQ(load(dir.file("new.hvl")), (Entries{{"", ""}}));
}

TEST(Writer, WritesTheCountAndOnlyTheCountedRows)
{
    TempDir dir;
    MemoryGrid grid;
    fill(grid, {{"a", "x"}, {"b", ""}, {"not", "written"}});
    writeCollection(dir.file("two.hvl"), grid, 2);
    EXPECT_EQ(readBytes(dir.file("two.hvl")), "Havenlist v.1.0\r\n2\r\na\r\nx\r\nb\r\n\r\n");
    writeCollection(dir.file("none.hvl"), grid, 0);
    EXPECT_EQ(readBytes(dir.file("none.hvl")), "Havenlist v.1.0\r\n0\r\n");
}

TEST(Writer, RoundTripKeepsEveryByte)
{
    // The cells hold what is easily lost on the way: blanks at the ends, lone LFs, bytes above
    // 127, a zero byte and a long remark. The text with the zero byte needs its length of 10 (3 +
    // 1 + 6), or it would end after "nul".
    const Entries entries = {
        {"  https://example.org/  ", " blanks at both ends "},
        {"", ""},
        {"https://ex\xe4mple.de/\xfc", "caf\xe9 \x80\xff"},
        {"line\nfeed", "\n"},
        {std::string(300, 'w'), std::string(70'000, 'r')},
        {"\t", std::string("nul\0inside", 10)},
        {"last", ""},
    };
    TempDir dir;
    const std::string path = dir.file("round.hvl");
    save(path, entries);
    EXPECT_EQ(load(path), entries);

    // The expected bytes are put together without the writer, as a mistake shared by writer and
    // reader would cancel out in the comparison above.
    std::string expected = "Havenlist v.1.0\r\n7\r\n";
    for (const auto& [web, remark] : entries)
        expected += web + "\r\n" + remark + "\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

TEST(Writer, CarriageReturnInCellShiftsLaterLines)
{
    TempDir dir;
    const std::string path = dir.file("cr.hvl");
    // The CR is written as it is, so the lines after the count are a, b, c, d, e. The count of 2
    // takes the first four as pairs, and e is left over.
    save(path, {{"a\rb", "c"}, {"d", "e"}});
    EXPECT_EQ(load(path), (Entries{{"a", "b"}, {"c", "d"}}));
}

TEST(Writer, ReplacesAnExistingFileWhole)
{
    TempDir dir;
    const std::string path = dir.file("old.hvl");
    // Much longer than the new content, so old bytes left behind the new ones would show.
    writeBytes(path, std::string(100'000, 'o'));
    ::chmod(path.c_str(), 0640);
    save(path, {{"new", "content"}});
    EXPECT_EQ(readBytes(path), "Havenlist v.1.0\r\n1\r\nnew\r\ncontent\r\n");
    // The mode set before the save must still be there afterwards, even if a new file takes the
    // old one's place.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    // A temporary file left over from the save would appear as a second name.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.hvl"});
}

TEST(Writer, WritesThroughASymbolicLink)
{
    TempDir dir;
    fs::create_directory(dir.file("real"));
    writeBytes(dir.file("real/list.hvl"), "old");
    fs::create_symlink("real/list.hvl", dir.file("link.hvl"));
    // This link's target does not exist yet but its folder does, so a save through the link can
    // create the file there.
    fs::create_symlink("real/created.hvl", dir.file("dangling.hvl"));

    save(dir.file("link.hvl"), {{"a", "b"}});
    save(dir.file("dangling.hvl"), {{"c", "d"}});

    EXPECT_TRUE(fs::is_symlink(dir.file("link.hvl")));
    EXPECT_EQ(load(dir.file("real/list.hvl")), (Entries{{"a", "b"}}));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.hvl")));
    EXPECT_EQ(load(dir.file("real/created.hvl")), (Entries{{"c", "d"}}));
    // Both targets are relative to the folder of the link, not to the working directory, and
    // nothing but the two files may remain there.
    EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"created.hvl", "list.hvl"}));
}

TEST(Writer, WritesIntoADeviceDirectly)
{
    EXPECT_EQ(saveCode("/dev/null", {{"a", "b"}}), 0);
    // A device must be written into, not replaced: a new file moved onto the name would turn it
    // into a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(Writer, RefusesBadPlaces)
{
    TempDir dir;
    writeBytes(dir.file("plain"), "x");
    fs::create_directory(dir.file("folder"));
    // A missing folder and a file used as a folder give 3; a folder in the place of the target
    // itself gives 5.
    EXPECT_EQ(saveCode(dir.file("no-such-folder/a.hvl"), {{"a", "b"}}), 3);
    EXPECT_EQ(saveCode(dir.file("plain/a.hvl"), {{"a", "b"}}), 3);
    EXPECT_EQ(saveCode(dir.file("folder"), {{"a", "b"}}), 5);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
}

TEST(Writer, RefusesAFileAnotherProgramIsReading)
{
    TempDir dir;
    const std::string path = dir.file("busy.hvl");
    save(path, {{"old", "entry"}});
    CollectionReader reader(path);
    // The reader holds its lock from the constructor until load ends. The save gives up with
    // EWOULDBLOCK and does not wait, which is needed here, as the same thread would have to finish
    // the load.
    EXPECT_EQ(saveCode(path, {{"new", "entry"}}), EWOULDBLOCK);
    reader.signatureMatches();
    reader.load();
    EXPECT_EQ(load(path), (Entries{{"old", "entry"}}));
}

// Tries both a name that would have to be created and one that would be replaced. The place must
// hold old.hvl with the given entries, and nothing else, beforehand.
void expectRefusedAndUntouched(const std::string& place, const Entries& old)
{
    EXPECT_EQ(saveCode(place + "/new.hvl", {{"a", "b"}}), 5);
    EXPECT_EQ(saveCode(place + "/old.hvl", {{"a", "b"}}), 5);
    EXPECT_EQ(load(place + "/old.hvl"), old);
    EXPECT_EQ(namesIn(place), std::vector<std::string>{"old.hvl"});
}

TEST(WriterRefusals, ReadOnlyPlacesAreAccessDeniedAndTheOldFileStays)
{
    TempDir dir;
    const Entries old = {{"old", "entry"}};
    // A read-only file system, which stops root too.
    inPrivateMounts([&] {
        const std::string place = dir.file("ro-mount");
        TmpfsMount mount(place, "1m");
        save(place + "/old.hvl", old);
        // The old file needs a writable mount, so the switch to read-only comes after its save.
        mount.makeReadOnly();
        expectRefusedAndUntouched(place, old);
    });
    // Permission bits, which stop every user but root.
    if (::geteuid() != 0) {
        // The old file is saved before the write bits are taken away. The folder gets its bits
        // back at the end, because without them its content could not be deleted.
        const std::string place = dir.file("ro-modes");
        fs::create_directory(place);
        save(place + "/old.hvl", old);
        ::chmod((place + "/old.hvl").c_str(), 0444);
        ::chmod(place.c_str(), 0555);
        expectRefusedAndUntouched(place, old);
        ::chmod(place.c_str(), 0755);
    }
}

// A file marked immutable, which refuses writes even to root; the mark is cleared again at the
// end so that the file can be removed.
class ImmutableFile {
public:
    // The flags can be changed through a read-only descriptor. It is kept for the destructor,
    // which needs it to clear the mark.
    explicit ImmutableFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // With a failed open, changeMark makes no call of its own, so errno still holds the reason
        // given by open.
        error_ = changeMark(true) ? 0 : errno;
    }
    ~ImmutableFile()
    {
        // Clears the mark only if the constructor managed to set it.
        if (error_ == 0)
            changeMark(false);
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would clear the mark and close the same descriptor a second time.
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    // 0 when the file is immutable, otherwise why it is not.
    int error() const { return error_; }

private:
    bool changeMark(bool on) const
    {
        int flags = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        // Setting the flags replaces the whole set, so the current ones are read first and a
        // single bit is changed.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int fd_;
    int error_ = 0;
};

TEST(WriterRefusals, ReadOnlyFileInWritableFolderIsAccessDenied)
{
    TempDir dir;
    const std::string path = dir.file("locked.hvl");
    const Entries old = {{"old", "entry"}};
    save(path, old);
    // Root writes past permission bits, so for root the file is made immutable instead.
    std::optional<ImmutableFile> immutable;
    if (::geteuid() == 0) {
        // Declared after dir, so destroyed before it: the mark is gone when the folder is removed.
        immutable.emplace(path);
        ASSERT_EQ(immutable->error(), 0) << "running as root, and the file system of " << dir.path()
                                         << " does not let the test mark a file immutable: "
                                         << std::strerror(immutable->error());
    } else {
        ::chmod(path.c_str(), 0444);
    }

    EXPECT_EQ(saveCode(path, {{"a", "b"}}), 5);
    EXPECT_EQ(load(path), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"locked.hvl"});
}

TEST(WriterRefusals, FullDiskIsDiskFullAndTheOldFileStays)
{
    TempDir dir;
    inPrivateMounts([&] {
        const std::string place = dir.file("small");
        TmpfsMount mount(place, "64k");
        const Entries old = {{"old", "entry"}};
        save(place + "/list.hvl", old);

        // Each of the 2000 entries takes at least 26 + 2 bytes for the address line and 40 + 2 for
        // the remark, so the file needs over 140,000 bytes where 64k are available.
        Entries big;
        for (int i = 0; i < 2000; ++i)
            big.emplace_back("https://example.org/page/" + std::to_string(i), std::string(40, 'r'));
        try {
            save(place + "/list.hvl", big);
            ADD_FAILURE() << "a save larger than the file system succeeded";
        } catch (const IoError& e) {
            EXPECT_EQ(e.number(), 101);
            EXPECT_STREQ(e.what(), "Disk full");
        }
        // The old entries still load, so the part that was written before the disk filled up did
        // not go over the old content.
        EXPECT_EQ(load(place + "/list.hvl"), old);
        EXPECT_EQ(namesIn(place), std::vector<std::string>{"list.hvl"});
    });
}

} // namespace
