/*
 * Runs CollectionReader on files written byte by byte into a temporary folder and on a few stored
 * ones. The constructor opens the file, signatureMatches compares the first line, and load, called
 * here only after a match, returns the count, the entries and a tally of what was left unread. Two
 * tables cover the cutting into lines and the signature; the tests after them cover counts out of
 * range, paths that cannot be opened, names swapped during an open, and how long the file stays
 * locked.
 */
#include "collection/CollectionReader.h"
#include "collection/Errors.h"
#include "collection/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using havenlist::CollectionReader;
using havenlist::ErrorCode;
using havenlist::IoError;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kSig = "Havenlist v.1.0";

// Column 0 holds the address and column 1 the remark. Rows start at 0 here, as the loaded table
// has no extra row in front of its entries.
Entries entriesOf(const havenlist::CellTable& table)
{
    Entries out;
    for (int r = 0; r < table.rowCount(); ++r)
        out.emplace_back(table.cell(0, r), table.cell(1, r));
    return out;
}

struct LoadCase {
    // This also names the test through the generator at the end of the table, so it has to be
    // unique and made of letters and digits.
    const char* name;
    std::string bytes;
    int webCount;
    Entries entries;
    // What the reader left: lines after the count's pairs, bytes after a SUB.
    std::int64_t linesAfter = 0;
    // The SUB itself is not counted. In SubInCell "cd", "r", "x" and "y" follow it, each with CR
    // LF: 4 + 3 + 3 + 3 = 13.
    std::int64_t bytesAfterMark = 0;
};

class ReaderLoads : public testing::TestWithParam<LoadCase> {
protected:
    // The fixture is built anew for each case, so all cases can use one file name without meeting
    // each other's files.
    TempDir dir;
};

TEST_P(ReaderLoads, CutsTheFileIntoLinesAndEntries)
{
    const LoadCase& c = GetParam();
    const std::string path = dir.file("case.hvl");
    writeBytes(path, c.bytes);
    CollectionReader reader(path);
    // A mismatch makes the reader let go of the file, so load has a meaning only after a match;
    // ASSERT ends the case here otherwise.
    ASSERT_TRUE(reader.signatureMatches());
    const auto loaded = reader.load();
    EXPECT_EQ(loaded.webCount, c.webCount);
    EXPECT_EQ(entriesOf(loaded.entries), c.entries);
    EXPECT_EQ(loaded.unread.linesAfterEntries, c.linesAfter);
    EXPECT_EQ(loaded.unread.bytesAfterEndMark, c.bytesAfterMark);
    // any() has to agree with the two counters, so that a caller can ask it alone.
    EXPECT_EQ(loaded.unread.any(), c.linesAfter > 0 || c.bytesAfterMark > 0);
}

// A CR ends a line and takes an LF directly behind it along; an LF elsewhere is text. MixedEnds is
// thus cut into "2", "a", "", "c" and "d", giving {"a", ""} and {"c", "d"}. The count decides how
// many entries there are: missing ones are filled with empty text, and lines beyond them are
// tallied, such as "e" and "f" in MorePairsThanCount. A SUB ends the data in whatever line it
// stands, and the text before it in that line still counts.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderLoads,
    testing::Values(
        LoadCase{"CrLf", kSig + "\r\n2\r\na\r\nb\r\nc\r\nd\r\n", 2, {{"a", "b"}, {"c", "d"}}},
        LoadCase{"LoneCr", kSig + "\r2\ra\rb\rc\rd\r", 2, {{"a", "b"}, {"c", "d"}}},
        LoadCase{"MixedEnds", kSig + "\r\n2\ra\r\r\nc\rd", 2, {{"a", ""}, {"c", "d"}}},
        LoadCase{
            "LastLineWithoutEnd", kSig + "\r\n1\r\nweb\r\nthe remark", 1, {{"web", "the remark"}}},
        LoadCase{
            "LoneLfStaysInText", kSig + "\r\n1\r\nw\neb\n\r\n\nr\r\n", 1, {{"w\neb\n", "\nr"}}},
        LoadCase{"LfBeforeCr", kSig + "\r\n1\r\na\n\r\nb\r\n", 1, {{"a\n", "b"}}},
        LoadCase{"FewerPairsThanCount",
                 kSig + "\r\n3\r\na\r\nb\r\nc\r\nd\r\n",
                 3,
                 {{"a", "b"}, {"c", "d"}, {"", ""}}},
        LoadCase{"MorePairsThanCount",
                 kSig + "\r\n2\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",
                 2,
                 {{"a", "b"}, {"c", "d"}},
                 2},
        LoadCase{"CountZero", kSig + "\r\n0\r\na\r\nb\r\n", 0, {}, 2},
        LoadCase{"NegativeCountLoadsAsZero", kSig + "\r\n-3\r\na\r\nb\r\n", 0, {}, 2},
        LoadCase{"CountStoppedEarlyDropsSign", kSig + "\r\n-1x\r\na\r\nb\r\n", 1, {{"a", "b"}}},
        LoadCase{"HexCount", kSig + "\r\n$2\r\na\r\nb\r\n", 2, {{"a", "b"}, {"", ""}}},
        LoadCase{"CountWithBlanks", kSig + "\r\n 002 \r\na\r\nb\r\n", 2, {{"a", "b"}, {"", ""}}},
        LoadCase{"NoCountLine", kSig + "\r\n", 0, {}}, LoadCase{"SignatureAlone", kSig, 0, {}},
        LoadCase{"SubInCell",
                 kSig + "\r\n2\r\nab\x1a"
                        "cd\r\nr\r\nx\r\ny\r\n",
                 2,
                 {{"ab", ""}, {"", ""}},
                 0,
                 13},
        LoadCase{"SubAfterSignature", kSig + "\x1a\r\n1\r\na\r\nb\r\n", 0, {}, 0, 11},
        LoadCase{"SubEndsCountLine", kSig + "\r\n1\x1a\r\na\r\n", 1, {{"", ""}}, 0, 5},
        LoadCase{"NonAsciiBytes",
                 kSig + "\r\n1\r\n\xe9t\xe9\xff\x01\r\n \t \r\n",
                 1,
                 {{"\xe9t\xe9\xff\x01", " \t "}}},
        LoadCase{"NulBytes",
                 kSig + "\r\n1\r\n" + std::string("a\0b", 3) + "\r\n\r\n",
                 1,
                 {{std::string("a\0b", 3), ""}}},
        LoadCase{"LongCell",
                 kSig + "\r\n1\r\n" + std::string(300'000, 'x') + "\r\nr\r\n",
                 1,
                 {{std::string(300'000, 'x'), "r"}}},
        // The writer puts nothing after the last pair: every byte there is a line left unread.
        LoadCase{"EmptyLineAfterPairs", kSig + "\r\n1\r\na\r\nb\r\n\r\n", 1, {{"a", "b"}}, 1},
        LoadCase{"LoneLfAfterPairs", kSig + "\r\n1\r\na\r\nb\r\n\n", 1, {{"a", "b"}}, 1},
        LoadCase{"LineWithoutEndAfterPairs", kSig + "\r\n1\r\na\r\nb\r\nc", 1, {{"a", "b"}}, 1},
        LoadCase{"SubAsLastByte", kSig + "\r\n1\r\na\r\nb\r\n\x1a", 1, {{"a", "b"}}},
        LoadCase{"LinesThenDataAfterSub",
                 kSig + "\r\n1\r\na\r\nb\r\nc\r\n\x1a"
                        "d",
                 1,
                 {{"a", "b"}},
                 1,
                 1}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

struct SignatureCase {
    const char* name;
    std::string bytes;
    bool matches;
};

class ReaderSignature : public testing::TestWithParam<SignatureCase> {
protected:
    TempDir dir;
};

// Only the first line matters here, so the bytes after it need not make up a collection that
// loads.
TEST_P(ReaderSignature, ComparesLineOneByteForByte)
{
    const SignatureCase& c = GetParam();
    const std::string path = dir.file("sig.hvl");
    writeBytes(path, c.bytes);
    CollectionReader reader(path);
    EXPECT_EQ(reader.signatureMatches(), c.matches);
}

// The line end is not part of the comparison: CR, SUB and the end of the file all finish line one.
// An LF does not, so in LfLineEnds the line goes on past the version and no longer equals the
// signature. An empty file and a first line of 200,000 bytes are plain mismatches, not errors.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReaderSignature,
    testing::Values(SignatureCase{"Exact", kSig + "\r\n1\r\n\r\n\r\n", true},
                    SignatureCase{"LoneCr", kSig + "\r1", true},
                    SignatureCase{"WithoutLineEnd", kSig, true},
                    SignatureCase{"EndedBySub", kSig + "\x1a", true},
                    SignatureCase{"TrailingBlank", kSig + " \r\n1\r\n", false},
                    SignatureCase{"LeadingBlank", " " + kSig + "\r\n1\r\n", false},
                    SignatureCase{"OtherCase", "havenlist v.1.0\r\n1\r\n", false},
                    SignatureCase{"ByteOrderMark", "\xEF\xBB\xBF" + kSig + "\r\n1\r\n", false},
                    SignatureCase{"LfLineEnds", kSig + "\n1\n\n\n", false},
                    SignatureCase{"Truncated", "Havenlist v.1.", false},
                    SignatureCase{"Longer", kSig + "0\r\n", false},
                    SignatureCase{"PrintedListingHeader", "Haven List v.1.0\r\n", false},
                    SignatureCase{"Empty", "", false},
                    SignatureCase{"HugeFirstLine", std::string(200'000, 'H'), false}),
    [](const testing::TestParamInfo<SignatureCase>& info) { return std::string(info.param.name); });

// 10000001 fits an int and is refused all the same, so load has a limit of its own below INT_MAX.
// The other counts lie at or beyond the ends of the 32-bit range.
TEST(ReaderCounts, OutOfRangeCountIsInvalidNumericInput)
{
    TempDir dir;
    for (const std::string count : {"10000001", "2147483647", "2147483648", "-2147483649",
                                    "$80000000", "99999999999999999999"}) {
        const std::string path = dir.file("big.hvl");
        writeBytes(path, kSig + "\r\n" + count + "\r\na\r\nb\r\n");
        CollectionReader reader(path);
        ASSERT_TRUE(reader.signatureMatches());
        try {
            reader.load();
            // Reached only when load returns; without it an accepted count would pass unnoticed.
            ADD_FAILURE() << "count " << count << " loaded";
        } catch (const IoError& e) {
            EXPECT_EQ(e.number(), 106) << count;
            EXPECT_STREQ(e.what(), "Invalid numeric input");
        }
    }
}

TEST(ReaderFixtures, ReadsFilesAsStored)
{
    // The build has to define this macro as the folder of the stored files.
    const std::string data = HAVENLIST_TEST_DATA;
    {
        CollectionReader reader(data + "/lone_cr_no_final_end.hvl");
        ASSERT_TRUE(reader.signatureMatches());
        const auto loaded = reader.load();
        EXPECT_EQ(loaded.webCount, 2);
        EXPECT_EQ(entriesOf(loaded.entries), (Entries{{"https://example.org/", "start page"},
                                                      {"ftp://files.example.net", "last line"}}));
    }
    {
        CollectionReader reader(data + "/sub_in_remark.hvl");
        ASSERT_TRUE(reader.signatureMatches());
        const auto loaded = reader.load();
        EXPECT_EQ(loaded.webCount, 2);
        // The first remark is cut at the SUB, which ends the data as well, so the second counted
        // entry comes out empty.
        EXPECT_EQ(entriesOf(loaded.entries), (Entries{{"https://example.org/", "cut "}, {"", ""}}));
    }
    {
        CollectionReader reader(data + "/bom_signature.hvl");
        EXPECT_FALSE(reader.signatureMatches());
    }
}

// Opens the file and reads nothing from it, so the code is that of the constructor. 0 means that
// the open did not throw; an exception other than IoError goes on to the caller.
int openCode(const std::string& path)
{
    try {
        CollectionReader reader(path);
    } catch (const IoError& e) {
        return e.number();
    }
    return 0;
}

TEST(ReaderOpen, ReportsTheRuntimeCodes)
{
    TempDir dir;
    writeBytes(dir.file("plain"), "x");
    EXPECT_EQ(openCode(dir.file("missing.hvl")), 2);
    EXPECT_EQ(openCode(dir.file("no-such-folder/missing.hvl")), 3);
    // A regular file in the middle of the path is reported like a missing folder (3), not like a
    // missing file (2).
    EXPECT_EQ(openCode(dir.file("plain/inside.hvl")), 3);
    EXPECT_EQ(openCode(dir.path()), 5);
    try {
        CollectionReader reader(dir.file("missing.hvl"));
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
}

// Lets go an open of the FIFO that waits for a writer, so that a failing test ends.
void releaseWaitingReaders(const std::string& fifo)
{
    // O_NONBLOCK keeps this open from waiting in turn: on a FIFO that nobody is opening for
    // reading it fails at once, otherwise it succeeds and the waiting open returns. A regular file
    // met under this name keeps its content, as there is no O_TRUNC.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

// Runs `open` with a deadline: false when it was still waiting then, and `release` is called
// until it ends.
bool endsPromptly(const std::function<void()>& open, const std::function<void()>& release)
{
    // The async policy forces a separate thread. A deferred call would not start until get(), and
    // wait_for would never report it ready.
    auto opening = std::async(std::launch::async, open);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool prompt = true;
    // Looks every 100 ms. Past the deadline, release is repeated in each round, because `open` may
    // contain many opens and one release need not free the later ones.
    while (opening.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > deadline) {
            prompt = false;
            release();
        }
    }
    // Passes on an exception thrown by `open`, which would otherwise be lost in the other thread.
    opening.get();
    return prompt;
}

// A pipe, a device, a socket and a folder given as a collection file are refused at once with
// "File access denied", never waited for.
TEST(ReaderOpen, RefusesAnythingButARegularFile)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.hvl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.file("socket.hvl");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no ending zero. The array was zeroed above and its last byte is left out of the
    // copy, so the path is always terminated.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket's file in the folder; nothing needs to listen on it for the open to
    // be tried.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const std::string& path : {fifo, std::string("/dev/null"), socketPath, dir.path()}) {
        // openCode never returns -1 for a refusal checked here, so a code that was not set cannot
        // pass for 5.
        int code = -1;
        // Of these paths the FIFO is the one where an open can wait for a writer, so release goes
        // to it whichever path is being tried.
        EXPECT_TRUE(
            endsPromptly([&] { code = openCode(path); }, [&] { releaseWaitingReaders(fifo); }))
            << path;
        EXPECT_EQ(code, 5) << path;
    }
    ::close(sock);
}

// The name swapped between a regular file and a FIFO all the time (exchanged in one step with
// a second name): every open ends, with the file's entries or the refusal, and none waits on
// the FIFO.
TEST(ReaderOpen, NeverWaitsOnAFifoSwappedInAfterTheCheck)
{
    TempDir dir;
    const std::string path = dir.file("swapped.hvl");
    const std::string other = dir.file("other");
    writeBytes(path, kSig + "\r\n1\r\na\r\nb\r\n");
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            // The exchange is a single step, so the name exists at every moment. With two plain
            // renames an open could fall between them and fail as "not found", which the
            // AccessDenied check below would count as an error.
            ASSERT_EQ(::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE),
                      0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    int loaded = 0;
    int refused = 0;
    const bool ended = endsPromptly(
        [&] {
            for (int i = 0; i < 3000; ++i) {
                try {
                    CollectionReader reader(path);
                    // An open that got the regular file must load it in full even if the name is
                    // swapped away meanwhile, since a descriptor stays with its file and not with
                    // the name.
                    if (reader.signatureMatches() && reader.load().webCount == 1)
                        ++loaded;
                } catch (const IoError& e) {
                    EXPECT_EQ(e.code(), ErrorCode::AccessDenied);
                    ++refused;
                }
            }
        },
        [&] {
            // The swapping is told to stop before the release. Both names are then released, as
            // the FIFO may be under either of them.
            stop = true;
            releaseWaitingReaders(path);
            releaseWaitingReaders(other);
        });
    stop = true;
    // The thread uses stop and both paths by reference, so it has to end before they do;
    // destroying a thread that was not joined would also end the program.
    swapper.join();
    EXPECT_TRUE(ended) << "an open waited on the FIFO";
    // A round with a wrong signature or count raises neither counter, so such a read shows up as a
    // sum below 3000.
    EXPECT_EQ(loaded + refused, 3000);
    // Both kinds were met, so the swaps came between the opens.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Whether another open of the file could take an exclusive lock now, i.e. whether the reader
// has let go of it.
bool exclusivelyLockable(const std::string& path)
{
    // A flock lock belongs to the open file, not to the process, so this second open competes with
    // the reader's although both are in one program.
    const int fd = ::open(path.c_str(), O_RDONLY);
    // LOCK_NB makes the attempt fail at once where it would wait. An exclusive lock is also
    // refused while another open holds a shared one, and closing the descriptor gives up a lock
    // obtained here.
    const bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ok;
}

TEST(ReaderLifetime, HoldsTheFileFromOpeningToTheEndOfLoading)
{
    TempDir dir;
    const std::string good = dir.file("good.hvl");
    const std::string bad = dir.file("bad.hvl");
    writeBytes(good, kSig + "\r\n1\r\na\r\nb\r\n");
    writeBytes(bad, "something else\r\n");

    CollectionReader wrong(bad);
    EXPECT_FALSE(exclusivelyLockable(bad));
    EXPECT_FALSE(wrong.signatureMatches());
    // The mismatch alone releases the file: load was not called and the reader object still
    // exists.
    EXPECT_TRUE(exclusivelyLockable(bad));

    CollectionReader right(good);
    EXPECT_TRUE(right.signatureMatches());
    // After a match the entries are still to be read, so the file stays held between the two
    // calls.
    EXPECT_FALSE(exclusivelyLockable(good));
    right.load();
    // The reader is still in scope, so the release comes from load and not from the destructor.
    EXPECT_TRUE(exclusivelyLockable(good));
}

} // namespace
