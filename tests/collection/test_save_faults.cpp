// Faults while saving, on real files: the saving process killed at random moments, and the
// folder changing under a save that is under way. The file on disk must always be the complete
// old or the complete new content, and the next save must leave no temporary file behind.
#include "collection/CollectionFormat.h"
#include "collection/CollectionWriter.h"
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"
#include "collection/SafeSaveFile.h"
#include "collection/support/TempDir.h"
#include "support/Privileges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using havenlist::IoError;
using havenlist::MemoryGrid;
using havenlist::SafeSaveFile;
using havenlist::writeCollection;
using havenlist::test::inPrivateMounts;
using havenlist::test::namesIn;
using havenlist::test::readBytes;
using havenlist::test::TempDir;

namespace fs = std::filesystem;

namespace {

// A large collection whose every cell carries `tag`, and the bytes it is saved as.
struct Version {
    MemoryGrid grid;
    int count = 0;
    std::string bytes;

    Version(int entries, const std::string& tag) : count(entries)
    {
        grid.setRowCount(entries + 1);
        bytes = std::string(havenlist::kSignatureLine) + "\r\n" + std::to_string(entries) + "\r\n";
        for (int r = 1; r <= entries; ++r) {
            const std::string web = "https://example.org/" + tag + "/page/" + std::to_string(r);
            const std::string remark =
                tag + " remark of entry " + std::to_string(r) + std::string(40, '.');
            grid.setCell(0, r, web);
            grid.setCell(1, r, remark);
            bytes += web + "\r\n" + remark + "\r\n";
        }
    }
    void save(const std::string& path) const { writeCollection(path, grid, count); }
};

TEST(KilledSave, LeavesTheOldOrTheNewFileAndTheNextSaveTidiesUp)
{
    constexpr int kKills = 60;
    TempDir dir;
    const std::string path = dir.file("list.hvl");
    const Version older(100'000, "old");
    const Version newer(100'000, "new");
    const Version next(3, "next");

    // Kill moments spread over about five saves' time, so that they fall on every step of a save.
    const auto start = std::chrono::steady_clock::now();
    older.save(path);
    const auto saveTime = std::chrono::steady_clock::now() - start;
    std::mt19937 random(8);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 5);

    int leftOld = 0, leftNew = 0, leftTemporary = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        older.save(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (bool flip = false;; flip = !flip)
                (flip ? older : newer).save(path);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own";

        const std::string onDisk = readBytes(path);
        ASSERT_TRUE(onDisk == older.bytes || onDisk == newer.bytes)
            << "kill " << kill << " left " << onDisk.size() << " bytes that are neither version";
        (onDisk == older.bytes ? leftOld : leftNew)++;
        if (namesIn(dir.path()).size() > 1)
            ++leftTemporary;

        next.save(path);
        ASSERT_EQ(namesIn(dir.path()), std::vector<std::string>{"list.hvl"})
            << "after kill " << kill;
        ASSERT_EQ(readBytes(path), next.bytes);
    }
    std::printf("%d kills: %d left the old file, %d the new one, %d a temporary file that the next "
                "save removed\n",
                kKills, leftOld, leftNew, leftTemporary);
    // Otherwise no kill fell inside the writing, and the test proved little.
    EXPECT_GT(leftTemporary, 0);
}

// The folder as a read-only bind mount of itself; root writes past permission bits, so this is
// how a folder becomes read-only while a save holds files open in it.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(const std::string& folder) : folder_(folder)
    {
        bound_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        readOnly_ = bound_ && ::mount(nullptr, folder.c_str(), nullptr,
                                      MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyBind() { release(); }
    bool readOnly() const { return readOnly_; }
    void release()
    {
        if (bound_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        bound_ = readOnly_ = false;
    }

private:
    std::string folder_;
    bool bound_ = false;
    bool readOnly_ = false;
};

struct MidSaveFault {
    const char* name;
    // Changes the folder after the save has begun; false when that failed.
    std::function<bool(const std::string& folder, std::unique_ptr<ReadOnlyBind>& mount)> inject;
    int code; // 0: the save succeeds
    bool oldContentStays;
};

class FaultDuringSave : public testing::TestWithParam<MidSaveFault> {};

// Each fault is made in a mount namespace of the test's own, where any user may bind mounts.
TEST_P(FaultDuringSave, FailsCleanlyAndTheNextSaveTidiesUp)
{
    const MidSaveFault& c = GetParam();
    TempDir dir;
    inPrivateMounts([&] {
        const std::string folder = dir.file("place");
        fs::create_directory(folder);
        const std::string path = folder + "/list.hvl";
        const Version older(3, "old");
        const Version newer(20'000, "new");
        older.save(path);

        std::unique_ptr<ReadOnlyBind> mount;
        int code = 0;
        try {
            SafeSaveFile file(path);
            file.write(newer.bytes.substr(0, newer.bytes.size() / 2));
            ASSERT_TRUE(c.inject(folder, mount)) << "the test could not " << c.name;
            file.write(newer.bytes.substr(newer.bytes.size() / 2));
            file.commit();
        } catch (const IoError& e) {
            code = e.number();
        }
        EXPECT_EQ(code, c.code);
        if (mount)
            mount->release();
        if (!fs::exists(folder))
            return;
        if (fs::is_directory(path)) {
            fs::remove(path);
        } else {
            EXPECT_EQ(readBytes(path), c.oldContentStays ? older.bytes : newer.bytes);
        }
        // A save that could not remove its temporary leaves it to the next one.
        older.save(path);
        EXPECT_EQ(readBytes(path), older.bytes);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.hvl"});
    });
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultDuringSave,
    testing::Values(
        MidSaveFault{"TargetReplacedByFolder",
                     [](const std::string& folder, auto&) {
                         fs::remove(folder + "/list.hvl");
                         return fs::create_directory(folder + "/list.hvl");
                     },
                     5, false},
        MidSaveFault{
            "TargetRemoved",
            [](const std::string& folder, auto&) { return fs::remove(folder + "/list.hvl"); }, 0,
            false},
        MidSaveFault{"FolderRemoved",
                     [](const std::string& folder, auto&) { return fs::remove_all(folder) > 0; }, 3,
                     false},
        MidSaveFault{"FolderMadeReadOnly",
                     [](const std::string& folder, std::unique_ptr<ReadOnlyBind>& mount) {
                         mount = std::make_unique<ReadOnlyBind>(folder);
                         return mount->readOnly();
                     },
                     5, true}),
    [](const testing::TestParamInfo<MidSaveFault>& info) { return std::string(info.param.name); });

} // namespace
