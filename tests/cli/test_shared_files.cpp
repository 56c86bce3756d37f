// Several hvl processes on one collection file, as scripts run them: writers are serialized and
// lose nothing, readers wait for a save instead of failing, a busy file is named after the wait,
// and a save leaves the user's files beside the target and the target's owner alone.
#include "cli/support/HvlRun.h"
#include "support/SystemSteps.h"
#include "support/TemporaryLookAlikes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using havenlist::test::asRoot;
using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::mustRun;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

// Runs `body` in a child process; its return value is the child's exit status.
pid_t inChild(const std::function<int()>& body)
{
    // The child leaves by _exit, so it neither runs on into the parent's tests nor flushes output
    // buffers copied from the parent. An exit status keeps eight bits, so body must return 0..255;
    // a failed expectation inside body would not reach the parent's result.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    return child;
}

// Gives -1 for a child ended by a signal, which no exit status can equal. Call it once for a
// child, as the wait also reaps it.
int statusOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An exclusive lock on the file as another program would hold it.
class HeldLock {
public:
    // flock needs no write access, so read-only will do. O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile; a copy there would share the lock and keep it after the
    // destructor's close.
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd_); }

private:
    int fd_;
};

bool someoneHoldsLock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A shared lock conflicts only with an exclusive one, so readers that share the file do not
    // count as holders. If it is granted, the close below gives it up again.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST(ConcurrentWriters, TenProcessesOfTwentyAddsLoseNothing)
{
    constexpr int kProcesses = 10;
    constexpr int kAdds = 20;
    WorkDir dir;
    const std::string path = dir.file("c.hvl");
    writeBytes(path, collectionBytes({{"https://first.example/", "there before"}}));

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(inChild([&, p] {
            int failed = 0;
            for (int i = 0; i < kAdds; ++i) {
                // A wait long enough for a loaded test machine: what is tested is that no add
                // fails at once or is lost, not how fast the lock changes hands.
                const HvlResult r = runHvl(
                    {"--wait", "120", "add", path,
                     "https://p" + std::to_string(p) + ".example/" + std::to_string(i), "remark"});
                // A message on standard error counts as a failure even with status 0. The sum is
                // at most 20, so it fits an exit status.
                failed += r.status != 0 || !r.err.empty();
            }
            return failed;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(statusOf(child), 0) << "adds that failed in one process";

    const Entries entries = entriesIn(path);
    // 1 + 10 * 20 = 201 entries. The set below drops duplicates, so an add stored twice shows in
    // this total or in the order check.
    ASSERT_EQ(entries.size(), 1u + kProcesses * kAdds);
    std::set<std::string> webs;
    for (const auto& entry : entries)
        webs.insert(entry.first);
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kAdds; ++i)
            EXPECT_EQ(webs.count("https://p" + std::to_string(p) + ".example/" + std::to_string(i)),
                      1u);
    // Each process's adds keep their order.
    for (int p = 0; p < kProcesses; ++p) {
        int last = -1;
        for (const auto& entry : entries) {
            const std::string prefix = "https://p" + std::to_string(p) + ".example/";
            if (entry.first.rfind(prefix, 0) == 0) {
                const int i = std::stoi(entry.first.substr(prefix.size()));
                EXPECT_EQ(i, last + 1);
                last = i;
            }
        }
    }
}

// The file does not exist at first, so the processes race to create it; one that created it over
// another's file would lose an entry, and the count would fall below 10.
TEST(ConcurrentWriters, TenProcessesCreatingOneFileEachAddOnce)
{
    WorkDir dir;
    const std::string path = dir.file("new.hvl");
    std::vector<pid_t> children;
    for (int p = 0; p < 10; ++p)
        children.push_back(inChild([&, p] {
            return runHvl({"add", path, "w" + std::to_string(p)}).status;
        }));
    for (pid_t child : children)
        EXPECT_EQ(statusOf(child), 0);
    EXPECT_EQ(entriesIn(path).size(), 10u);
}

TEST(ConcurrentWriters, AnAddDuringALongSortWaitsAndBothChangesStay)
{
    constexpr int kEntries = 80'000;
    WorkDir dir;
    const std::string path = dir.file("big.hvl");
    Entries entries;
    // 7919 and 80,000 share no factor, so the formula gives each number once in a mixed order: i =
    // 10 gives 79190, i = 11 gives 7109. The sort thus has work to do, and no address occurs
    // twice.
    for (int i = 0; i < kEntries; ++i)
        entries.emplace_back("https://site" + std::to_string((i * 7919) % kEntries) + ".example/",
                             "r");
    writeBytes(path, collectionBytes(entries));

    const pid_t sort = inChild([&] { return runHvl({"sort", "--by", "web", path}).status; });
    // The sort holds the file's lock from its read to its save.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!someoneHoldsLock(path)) {
        int status = 0;
        // With WNOHANG, 0 means that the child still runs. Without this check, a sort that ended
        // unseen would keep the loop waiting until the deadline.
        ASSERT_EQ(::waitpid(sort, &status, WNOHANG), 0) << "the sort ended without being seen";
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(sort, SIGKILL);
            statusOf(sort);
            FAIL() << "the sort did not take the file's lock within a minute";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    // Checked again, since the sort may have ended after its lock was seen; the add would then
    // have nothing to wait for.
    ASSERT_EQ(::waitpid(sort, &status, WNOHANG), 0) << "the sort ended before the add began";
    // Sorted first, "aaa" would come first; added after the sort, it stays last.
    const HvlResult add = runHvl({"--wait", "600", "add", path, "aaa://added", "during the sort"});
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(statusOf(sort), 0);

    // The sort alone, to compare with.
    writeBytes(dir.file("alone.hvl"), collectionBytes(entries));
    ASSERT_EQ(runHvl({"sort", "--by", "web", dir.file("alone.hvl")}).status, 0);
    Entries expected = entriesIn(dir.file("alone.hvl"));
    // If the sort changed nothing, the comparison below could not show that its result survived.
    ASSERT_NE(expected, entries);
    expected.emplace_back("aaa://added", "during the sort");
    // An unsorted list here would mean that the add saved over the sort, a missing last entry that
    // the sort saved over the add.
    EXPECT_EQ(entriesIn(path), expected);
}

TEST(ConcurrentReaders, ReadersDuringSavesAlwaysSeeAWholeFile)
{
    constexpr int kEntries = 100'000;
    constexpr int kAdds = 15;
    WorkDir dir;
    const std::string path = dir.file("big.hvl");
    writeBytes(path, collectionBytes(Entries(kEntries, {"https://example.org/entry", "a remark"})));

    const pid_t writer = inChild([&] {
        for (int i = 0; i < kAdds; ++i)
            if (runHvl({"add", path, "https://added.example/"}).status != 0)
                return 1;
        return 0;
    });
    bool writing = true;
    int writerStatus = 0, reads = 0, lastCount = kEntries;
    std::set<int> counts;
    while (writing || reads < 5) {
        const HvlResult check = runHvl({"check", path});
        ASSERT_EQ(check.status, 0) << check.err;
        const int count = std::stoi(check.out);
        // stoi stops at the newline after the number. The writer only adds, so a lower count than
        // before would mean that a reader got an older or partial file.
        EXPECT_GE(count, lastCount);
        EXPECT_LE(count, kEntries + kAdds);
        lastCount = count;
        counts.insert(count);
        ++reads;
        if (writing && ::waitpid(writer, &writerStatus, WNOHANG) == writer)
            writing = false;
    }
    EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0);
    // Otherwise no read fell among the saves, and the test proved little.
    EXPECT_GT(counts.size(), 2u);
    EXPECT_EQ(runHvl({"check", path}).out, std::to_string(kEntries + kAdds) + "\n");
}

TEST(BusyFile, IsWaitedForAndNamedWhenTheWaitRunsOut)
{
    WorkDir dir;
    const std::string path = dir.file("list.hvl");
    const std::string before = collectionBytes({{"w", "r"}});
    writeBytes(path, before);
    {
        HeldLock other(path);
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"--wait", "0.3", "add", path, "x"},
                                                   {"--wait", "0.3", "sort", "--by", "web", path},
                                                   {"--wait", "0.3", "check", path},
                                                   {"--wait", "0", "list", path}}) {
            const HvlResult r = runHvl(args);
            EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
            EXPECT_EQ(r.err, path + " is in use by another program\n");
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(readBytes(path), before);
    }
    // A lock given up during the wait lets the command go on.
    auto other = std::make_unique<HeldLock>(path);
    // The thread must be joined before this scope ends, as destroying a joinable thread ends the
    // program. So use no ASSERT between here and the join: on failure it returns from the test.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.reset();
    });
    // Run without --wait, so the default wait must outlast the 300 ms.
    const HvlResult add = runHvl({"add", path, "x"});
    release.join();
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(readBytes(path), collectionBytes({{"w", "r"}, {"x", ""}}));
}

TEST(SaveCleanup, RemovesOnlyItsOwnAbandonedTemporariesOverTenSaves)
{
    WorkDir dir;
    const std::string path = dir.file("list.hvl");
    writeBytes(path, collectionBytes({{"w", "r"}}));
    for (const std::string& name : havenlist::test::kLookAlikesOfListHvl)
        writeBytes(dir.file(name), "the user's own " + name);
    writeBytes(dir.file(havenlist::test::kAbandonedTemporaryOfListHvl), "left by a killed save");
    // One of exactly the form that a save in another process is still writing.
    const std::string busy = dir.file(".list.hvl.havenlist-save.zzzzzzzzzzzz");
    writeBytes(busy, "being written");
    // The lock marks this temporary as in use; a cleanup that went by the name alone would remove
    // it.
    HeldLock writing(busy);

    for (int save = 0; save < 10; ++save)
        ASSERT_EQ(runHvl({"add", path, "w" + std::to_string(save)}).status, 0);

    for (const std::string& name : havenlist::test::kLookAlikesOfListHvl)
        EXPECT_EQ(readBytes(dir.file(name)), "the user's own " + name);
    EXPECT_EQ(readBytes(busy), "being written");
    // readBytes gives this text for a file that is not there.
    EXPECT_EQ(readBytes(dir.file(havenlist::test::kAbandonedTemporaryOfListHvl)),
              "<missing " + dir.file(havenlist::test::kAbandonedTemporaryOfListHvl) + ">");
    EXPECT_EQ(entriesIn(path).size(), 11u);
}

// Giving a file to another user takes real root, so as any other user the test asks sudo.
TEST(SaveOwner, AFileOfAnotherUserSavedByRootKeepsOwnerGroupAndMode)
{
    constexpr uid_t kOwner = 54321;
    constexpr gid_t kGroup = 54322;
    WorkDir dir;
    const std::string path = dir.file("own.hvl");
    writeBytes(path, collectionBytes({{"w", "r"}}));
    mustRun(asRoot({"chown", std::to_string(kOwner) + ":" + std::to_string(kGroup), path}));
    mustRun(asRoot({"chmod", "0640", path}));

    const std::string hvl = HAVENLIST_BIN_DIR "/hvl";
    for (const auto& args :
         std::vector<std::vector<std::string>>{{hvl, "add", path, "x"},
                                               {hvl, "sort", "--by", "remark", path},
                                               {hvl, "copy", path, path}}) {
        mustRun(asRoot(args));
        struct stat st {};
        // stat needs no read permission on the file, which mode 0640 denies to a test run by a
        // user outside the group. The cat below does need it, hence asRoot.
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    // The add gives w with remark r, then x with an empty remark; the sort by remark puts the
    // empty one first, and the copy onto itself keeps that order.
    EXPECT_EQ(mustRun(asRoot({"cat", path})), collectionBytes({{"x", ""}, {"w", "r"}}));
}

} // namespace
