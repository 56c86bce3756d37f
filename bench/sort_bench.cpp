// The column sort on realistic collections, against the step-by-step sort it must equal.
#include "RatioReporter.h"
#include "bench/CollectionGenerator.h"
#include "collection/MemoryGrid.h"
#include "collection/Sort.h"
#include "tests/collection/LiteralExchangeSort.h"

#include <benchmark/benchmark.h>

using namespace havenlist;

namespace {

constexpr std::uint64_t kSeed = 7;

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
    std::vector<std::string_view> texts;
    for (int r = 1; r < grid.rowCount(); ++r)
        texts.push_back(grid.cell(kWebColumn, r));
    for (auto _ : state)
        benchmark::DoNotOptimize(exchangeSortOrder(texts));
}

void SortRowsGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        sortRows(grid, kWebColumn);
        benchmark::DoNotOptimize(grid.cell(0, 1).data());
    }
}

void LiteralVector(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const CellTable table = CollectionGenerator(kSeed).entries(static_cast<int>(state.range(0)));
        std::vector<literal::Row> rows;
        for (int r = 0; r < table.rowCount(); ++r)
            rows.push_back({std::string(table.cell(0, r)), std::string(table.cell(1, r))});
        state.ResumeTiming();
        literal::sortRows(rows, kWebColumn);
        benchmark::DoNotOptimize(rows.data());
    }
}

void LiteralGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MemoryGrid grid = generatedGrid(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        literal::sortRows(static_cast<Grid&>(grid), kWebColumn);
        benchmark::DoNotOptimize(grid.cell(0, 1).data());
    }
}

} // namespace

BENCHMARK(LiteralGrid)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralVector)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeSortOrder)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExchangeSortOrder)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SortRowsGrid)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string grid10k = "LiteralGrid/10000/iterations:1";
    const std::string vector10k = "LiteralVector/10000/iterations:1";
    return runWithRatios(
        argc, argv,
        {
            {"ExchangeSortOrder/10000", grid10k, 1, "target <= 0.01 (100x faster)"},
            {"SortRowsGrid/10000", grid10k, 1, "target <= 0.01 (100x faster)",
             "Sort 10,000 vs the literal sort in the grid", 0.01},
            {"ExchangeSortOrder/10000", vector10k, 1, ""},
            {"ExchangeSortOrder/20000", vector10k, 4, "baseline scaled by n^2"},
            {"SortRowsGrid/20000", vector10k, 4, "baseline scaled by n^2",
             "Sort 20,000 (baseline: literal on vectors, x n^2)", 0, 0.4},
            {"ExchangeSortOrder/100000/iterations:1", vector10k, 100, "baseline scaled by n^2",
             "Sort 100,000 (baseline: literal on vectors, x n^2)", 0, 8},
        });
}
