// The column sort on realistic collections, against the step-by-step sort it must equal: as
// plainly written (a copy of the texts for every comparison), and copy-free (cells compared and
// swapped in place), the strongest literal baseline.
#include "RatioReporter.h"
#include "bench/CollectionGenerator.h"
#include "collection/MemoryGrid.h"
#include "collection/Sort.h"
#include "tests/collection/LiteralExchangeSort.h"

#include <benchmark/benchmark.h>

using namespace havenlist;

namespace {

// One seed for all the benchmarks here, so that those of equal size start from the same entries
// and their times can be divided.
constexpr std::uint64_t kSeed = 7;

// Row 0 holds the headings and the entries start at row 1, which is why the loops that read this
// grid's cells begin at 1.
MemoryGrid generatedGrid(int entries)
{
    MemoryGrid grid;
    grid.setCell(0, 0, "Web Address");
    grid.setCell(1, 0, "Remark");
    grid.replaceEntryRows(CollectionGenerator(kSeed).entries(entries));
    return grid;
}

void ExchangeSortOrder(benchmark::State& state)
{
    const MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
    // The views point into the grid, which is const and lives as long as the benchmark, so they
    // stay valid through all iterations.
    std::vector<std::string_view> texts;
    for (int r = 1; r < grid.rowCount(); ++r)
        texts.push_back(grid.cell(kWebColumn, r));
    for (auto _ : state)
        benchmark::DoNotOptimize(exchangeSortOrder(texts));
}

void SortRowsGrid(benchmark::State& state)
{
    for (auto _ : state) {
        // Sorting changes the grid, so each iteration needs a fresh unsorted one; otherwise the
        // second would time a sort of rows already in order. Generating it is kept off the clock.
        state.PauseTiming();
        MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        sortRows(grid, kWebColumn);
        benchmark::DoNotOptimize(grid.cell(0, 1).data());
    }
}

// The table has no heading row, so reading starts at 0 here, unlike in the grids. The texts are
// copied into strings because the table is gone once this returns.
std::vector<literal::Row> literalRows(int entries)
{
    const CellTable table = CollectionGenerator(kSeed).entries(entries);
    std::vector<literal::Row> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.push_back({std::string(table.cell(0, r)), std::string(table.cell(1, r))});
    return rows;
}

void LiteralVector(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<literal::Row> rows = literalRows(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        literal::sortRows(rows, kWebColumn);
        benchmark::DoNotOptimize(rows.data());
    }
}

void LiteralInPlace(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<literal::Row> rows = literalRows(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        literal::sortRowsInPlace(rows, kWebColumn);
        benchmark::DoNotOptimize(rows.data());
    }
}

// The order by the portable path, for the log: what a processor without AVX2 gets.
void ExchangeSortOrderPortable(benchmark::State& state)
{
    // The same setup as ExchangeSortOrder, so that dividing the two times compares only the paths.
    const MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
    std::vector<std::string_view> texts;
    for (int r = 1; r < grid.rowCount(); ++r)
        texts.push_back(grid.cell(kWebColumn, r));
    for (auto _ : state)
        benchmark::DoNotOptimize(exchangeSortOrder(texts, {}, SortPath::Pairwise));
}

void LiteralGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        // The cast hands the grid over as a Grid, so the literal sort works through that
        // interface.
        literal::sortRows(static_cast<Grid&>(grid), kWebColumn);
        benchmark::DoNotOptimize(grid.cell(0, 1).data());
    }
}

} // namespace

// The literal sorts take time that grows with the square of the row count, so one iteration has to
// do. Iterations(1) also adds "/iterations:1" to the reported name.
BENCHMARK(LiteralGrid)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralVector)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralInPlace)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeSortOrder)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
// Registered apart from the smaller sizes, which leave the iteration count to the library; only
// this size carries the "/iterations:1" suffix.
BENCHMARK(ExchangeSortOrder)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeSortOrderPortable)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortRowsGrid)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // These must equal the reported names letter for letter, size and iteration suffix included.
    // Changing Arg or Iterations in a registration above without changing the name here makes the
    // pair print as failed.
    const std::string grid10k = "LiteralGrid/10000/iterations:1";
    const std::string vector10k = "LiteralVector/10000/iterations:1";
    const std::string inPlace10k = "LiteralInPlace/10000/iterations:1";
    const std::string inPlace20k = "LiteralInPlace/20000/iterations:1";
    // Entries without a figure only get the console line, not a table row. The last one scales its
    // baseline because the literal sort is not run at 100,000: five times the rows means 5 x 5 =
    // 25 times the work, so 2 s at 20,000 would count as 50 s. Its ratio limit of 0 is off, and
    // the target is 0.7 s instead.
    return runWithRatios(
        argc, argv,
        {
            {"ExchangeSortOrder/10000", grid10k, 1, "target <= 0.01 (100x faster)"},
            {"SortRowsGrid/10000", grid10k, 1, "target <= 0.01 (100x faster)",
             "Sort 10,000 vs the literal sort in the grid (copies texts)", 0.01},
            {"SortRowsGrid/10000", inPlace10k, 1, "target <= 0.01 (100x faster)",
             "Sort 10,000 vs the copy-free literal sort", 0.01},
            {"ExchangeSortOrder/10000", vector10k, 1, ""},
            {"SortRowsGrid/20000", inPlace20k, 1, "target <= 0.01 (100x faster)",
             "Sort 20,000 vs the copy-free literal sort (measured)", 0.01},
            {"ExchangeSortOrderPortable/20000", inPlace20k, 1, "portable path, for the log"},
            {"ExchangeSortOrder/20000", "ExchangeSortOrderPortable/20000", 1,
             "fastest path vs portable path"},
            {"ExchangeSortOrder/100000/iterations:1", inPlace20k, 25,
             "copy-free literal at 20,000 scaled by n^2",
             "Sort 100,000 (baseline: copy-free literal at 20,000 x n^2, extrapolated)", 0, 0.7},
        });
}
