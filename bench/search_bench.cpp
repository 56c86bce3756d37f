// The column search through the grid, against a plain loop of string_view::find over the
// same cells, for a text found nowhere.
#include "RatioReporter.h"
#include "bench/CollectionGenerator.h"
#include "collection/MemoryGrid.h"
#include "collection/Search.h"

#include <benchmark/benchmark.h>

using namespace havenlist;

namespace {

constexpr int kEntries = 1'000'000;
constexpr std::string_view kAbsent = "no.such/address";

// Built once, on the first call, and shared by both benchmarks, so they search the same cells.
const MemoryGrid& grid()
{
    static const MemoryGrid g = [] {
        MemoryGrid made;
        made.replaceEntryRows(CollectionGenerator(11).entries(kEntries));
        return made;
    }();
    return g;
}

void PlainFind(benchmark::State& state)
{
    // The views are collected before the timed loop, so only the searching is measured. They point
    // into the static grid, which outlives them.
    std::vector<std::string_view> cells;
    for (int r = 1; r < grid().rowCount(); ++r)
        cells.push_back(grid().cell(kWebColumn, r));
    for (auto _ : state) {
        int found = -1;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].find(kAbsent) != std::string_view::npos) {
                // Row 0 is left out of cells, so index 0 stands for row 1.
                found = static_cast<int>(i) + 1;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

void FindFirstRow(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(findFirstRow(grid(), kWebColumn, kAbsent));
}

} // namespace

// PlainFind goes first and builds the grid in its untimed setup; FindFirstRow calls grid() inside
// its timed loop.
BENCHMARK(PlainFind)->Unit(benchmark::kMillisecond);
BENCHMARK(FindFirstRow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv,
                         {{"FindFirstRow", "PlainFind", 1, "target <= 3",
                           "Find, absent text, 1,000,000 entries", 3}});
}
