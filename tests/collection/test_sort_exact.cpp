#include "LiteralExchangeSort.h"
#include "collection/MemoryGrid.h"
#include "collection/Sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace havenlist;

namespace {

// Texts drawn from a small alphabet so that what makes the rule odd comes up all the time:
// empty texts, repeats, texts that begin others, long shared beginnings, bytes above 127.
class OddTexts {
public:
    explicit OddTexts(unsigned seed) : rng_(seed) {}

    std::string next()
    {
        const int kind = pick(10);
        if (kind == 0)
            return {};
        if (kind <= 2 && !made_.empty())
            return made_[pick(static_cast<int>(made_.size()))];
        std::string text;
        if (kind <= 4 && !made_.empty())
            text = made_[pick(static_cast<int>(made_.size()))]; // extend an earlier text
        else if (kind <= 6)
            text = "https://www.";
        static constexpr char kBytes[] = {'a', 'b', 'A',    '.',    '/',
                                          '0', '9', '\x80', '\xe9', '\xff'};
        const int extra = pick(4);
        for (int i = 0; i < extra; ++i)
            text += kBytes[pick(sizeof kBytes)];
        made_.push_back(text);
        return text;
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(rng_); }

private:
    std::mt19937 rng_;
    std::vector<std::string> made_;
};

// Every way of running the passes that this processor can run, each held to the literal
// procedure on its own. A path it cannot run is not instantiated: there is nothing to prove it
// on here, and the run says so (see ProvenPaths).
class SortExact : public testing::TestWithParam<SortPath> {};

TEST_P(SortExact, MatchesTheStepByStepSortOnGeneratedCollections)
{
    const SortPath path = GetParam();
    OddTexts gen(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Every size up to a few waves long, where a wave's start and end meet the rows' end.
        const int size = round < 80 ? round : gen.pick(round % 100 == 0 ? 1500 : 300);
        const int column = gen.pick(2);
        std::vector<literal::Row> rows;
        MemoryGrid grid;
        CellTable table;
        for (int i = 0; i < size; ++i) {
            // The other column names the entry, so any misplaced row shows.
            literal::Row row;
            row[column] = gen.next();
            row[1 - column] = std::to_string(i);
            table.appendRow(row[0], row[1]);
            rows.push_back(std::move(row));
        }
        grid.replaceEntryRows(std::move(table));
        std::vector<literal::Row> inPlace = rows;
        literal::sortRows(rows, column);
        // The benchmark's copy-free baseline is the same procedure.
        literal::sortRowsInPlace(inPlace, column);
        ASSERT_EQ(inPlace, rows) << "round " << round;
        ASSERT_TRUE(sortRows(grid, column, {}, path));
        ASSERT_EQ(grid.rowCount(), size + 1);
        for (int i = 0; i < size; ++i) {
            ASSERT_EQ(grid.cell(0, i + 1), rows[i][0]) << "round " << round << " row " << i + 1;
            ASSERT_EQ(grid.cell(1, i + 1), rows[i][1]) << "round " << round << " row " << i + 1;
        }
    }
}

constexpr SortPath kAllPaths[] = {SortPath::Pairwise, SortPath::Wave, SortPath::WaveAvx2,
                                  SortPath::WaveAvx512};

const char* pathName(SortPath path)
{
    switch (path) {
    case SortPath::Pairwise:
#ifdef HAVENLIST_PORTABLE_SORT_STEP
        return "PairwisePortableStep";
#else
        return "Pairwise";
#endif
    case SortPath::Wave:
        return "Wave";
    case SortPath::WaveAvx2:
        return "WaveAvx2";
    case SortPath::WaveAvx512:
        return "WaveAvx512";
    }
    return "Unknown";
}

std::vector<SortPath> pathsThatRunHere()
{
    std::vector<SortPath> paths;
    for (SortPath path : kAllPaths) {
        if (sortPathRuns(path))
            paths.push_back(path);
    }
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Paths, SortExact, testing::ValuesIn(pathsThatRunHere()),
                         [](const testing::TestParamInfo<SortPath>& info) {
                             return std::string(pathName(info.param));
                         });

// At the end of the run, names the paths whose proof passed here and those this processor
// cannot run, so a log shows what a green run proved on which machine.
class ProvenPaths : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        if (std::string(test.test_suite_name()) == "Paths/SortExact" && test.result()->Passed())
            passed_.insert(test.name());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        std::string proven, cannot;
        for (SortPath path : kAllPaths) {
            const std::string name = pathName(path);
            const std::string prefix = "MatchesTheStepByStepSortOnGeneratedCollections/";
            if (passed_.count(prefix + name))
                proven += (proven.empty() ? "" : ", ") + name;
            else if (!sortPathRuns(path))
                cannot += (cannot.empty() ? "" : ", ") + name;
        }
        std::printf("sort paths proven here: %s\n", proven.empty() ? "none" : proven.c_str());
        if (!cannot.empty())
            std::printf("sort paths this processor cannot run: %s\n", cannot.c_str());
    }

    std::set<std::string> passed_;
};

[[maybe_unused]] const bool kProvenPathsListed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ProvenPaths);
    return true;
}();

} // namespace
