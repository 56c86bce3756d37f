// Collection files that are hostile or change while they are read: the reader gives a clear
// error or a consistent load, never a crash, a hang or memory out of all proportion to the file.
#include "collection/CollectionFormat.h"
#include "collection/CollectionReader.h"
#include "collection/Errors.h"
#include "collection/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using havenlist::CollectionReader;
using havenlist::IoError;
using havenlist::LoadedCollection;
using havenlist::test::TempDir;
using havenlist::test::writeBytes;

namespace fs = std::filesystem;

namespace {

const std::string kHeader = std::string(havenlist::kSignatureLine) + "\r\n";

// The webCount loaded, or minus the I/O error's code.
int loadedCount(const std::string& bytes)
{
    TempDir dir;
    writeBytes(dir.file("f.hvl"), bytes);
    try {
        CollectionReader reader(dir.file("f.hvl"));
        if (!reader.signatureMatches())
            return -1;
        return reader.load().webCount;
    } catch (const IoError& e) {
        return -e.number();
    }
}

struct CountCase {
    const char* name;
    std::string bytes;
    int result; // webCount, or minus the error code
};

class CountAgainstFileSize : public testing::TestWithParam<CountCase> {};

TEST_P(CountAgainstFileSize, AFileCutShortLoadsEmptyEntriesUpToTheBound)
{
    EXPECT_EQ(loadedCount(GetParam().bytes), GetParam().result);
}

const std::string kPairs = "a\r\nb\r\nc\r\nd\r\n";

INSTANTIATE_TEST_SUITE_P(
    Counts, CountAgainstFileSize,
    testing::Values(CountCase{"CutShortFileKeepsWhatItHolds", kHeader + "3\r\n" + kPairs, 3},
                    CountCase{"CountFarBeyondTheFile", kHeader + "100000\r\n", 100000},
                    CountCase{"CountAboveTheBound", kHeader + "10000001\r\n", -106}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// A collection large enough that the reader's first block does not hold it all.
struct BigFile {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string bytes;

    BigFile()
    {
        for (int i = 0; i < 5000; ++i)
            entries.emplace_back("https://example.org/" + std::to_string(i),
                                 "remark " + std::string(i % 97, 'r'));
        bytes = kHeader + std::to_string(entries.size()) + "\r\n";
        for (const auto& [web, remark] : entries)
            bytes += web + "\r\n" + remark + "\r\n";
    }

    // What a load of any first part of the file gives: a count that is a first part of the
    // count line's, every cell a first part of its own, and empty cells after the first one
    // that was cut.
    ::testing::AssertionResult isLoadOfAFirstPart(const LoadedCollection& loaded) const
    {
        const std::string full = std::to_string(entries.size());
        const std::string count = std::to_string(loaded.webCount);
        if ((loaded.webCount != 0 && full.compare(0, count.size(), count) != 0) ||
            loaded.entries.rowCount() != loaded.webCount)
            return ::testing::AssertionFailure() << "count " << loaded.webCount;
        bool cut = false;
        for (int r = 0; r < loaded.webCount; ++r) {
            for (int c = 0; c < 2; ++c) {
                const std::string_view got = loaded.entries.cell(c, r);
                const std::string& whole = c == 0 ? entries[r].first : entries[r].second;
                if (cut ? !got.empty() : whole.compare(0, got.size(), got) != 0)
                    return ::testing::AssertionFailure()
                           << "row " << r << " column " << c << ": " << got;
                cut = cut || got.size() < whole.size();
            }
        }
        return ::testing::AssertionSuccess();
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(const std::string& path, const std::string& folder)> change;
    bool wholeFile; // the load must give every entry, not only a first part
};

class ChangedWhileReading : public testing::TestWithParam<ChangeCase> {};

// The change falls between the signature check and the loading, the two steps of Open.
TEST_P(ChangedWhileReading, LoadsConsistently)
{
    const BigFile big;
    TempDir dir;
    const std::string path = dir.file("list.hvl");
    writeBytes(path, big.bytes);
    CollectionReader reader(path);
    ASSERT_TRUE(reader.signatureMatches());
    GetParam().change(path, dir.path());
    const LoadedCollection loaded = reader.load();
    EXPECT_TRUE(big.isLoadOfAFirstPart(loaded));
    ASSERT_EQ(loaded.webCount, static_cast<int>(big.entries.size()));
    if (GetParam().wholeFile) {
        EXPECT_EQ(loaded.entries.cell(1, loaded.webCount - 1), big.entries.back().second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileReading,
    testing::Values(
        ChangeCase{"Removed", [](const std::string& p, const std::string&) { fs::remove(p); },
                   true},
        ChangeCase{"ReplacedByAFolder",
                   [](const std::string& p, const std::string&) {
                       fs::remove(p);
                       fs::create_directory(p);
                   },
                   true},
        ChangeCase{"ReplacedByAnotherFile",
                   [](const std::string& p, const std::string& folder) {
                       writeBytes(folder + "/other", "something else");
                       fs::rename(folder + "/other", p);
                   },
                   true},
        ChangeCase{"ShrunkToNothing",
                   [](const std::string& p, const std::string&) { fs::resize_file(p, 0); }, false},
        ChangeCase{"ShrunkToHalf",
                   [](const std::string& p, const std::string&) {
                       fs::resize_file(p, fs::file_size(p) / 2);
                   },
                   false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ChangedWhileReading, ShrinkingAndGrowingAllTheTimeNeverBreaksALoad)
{
    const BigFile big;
    TempDir dir;
    const std::string path = dir.file("list.hvl");
    writeBytes(path, big.bytes);

    // Another program cuts the file at ever other places and writes it back whole.
    std::atomic<bool> done = false;
    std::thread changer([&] {
        for (std::size_t cut = 1; !done; cut = (cut * 7919) % big.bytes.size()) {
            ::truncate(path.c_str(), static_cast<off_t>(cut));
            writeBytes(path, big.bytes);
        }
    });
    int loads = 0;
    for (int attempt = 0; attempt < 300; ++attempt) {
        try {
            CollectionReader reader(path);
            if (!reader.signatureMatches())
                continue; // caught while empty or cut inside line 1
            // A read that races a truncation may see zeros where the cut fell, so the load need
            // not be a first part of the file; it must hang together.
            const LoadedCollection loaded = reader.load();
            ASSERT_EQ(loaded.entries.rowCount(), loaded.webCount);
            ASSERT_LE(loaded.webCount, static_cast<int>(big.entries.size()));
            for (int r = 0; r < loaded.webCount; ++r) {
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(loaded.entries.cell(c, r).find('\r'), std::string_view::npos);
            }
            ++loads;
        } catch (const IoError& e) {
            // A count line caught half written may ask for too much; nothing else may fail.
            ASSERT_EQ(e.number(), 106) << e.what();
        }
    }
    done = true;
    changer.join();
    EXPECT_GT(loads, 0);
}

} // namespace
