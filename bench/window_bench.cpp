// The main window's work on a big collection, measured on the real TForm1: Open until the grid
// is painted against a minimal reader splitting the file into std::string lines; Save As
// against one write of the same bytes, ready in memory, followed by fsync; and the
// user-interface thread's cost of Add Web, a keystroke in a cell, scrolling a page and Delete
// Web on the first entry (CPU time), each against the same step on a collection of 1,000 entries.
// The collection is the file named by HAVENLIST_BENCH_COLLECTION.
#include "BenchDialogs.h"
#include "RatioReporter.h"
#include "app/Havenlist01.h"
#include "bench/CollectionGenerator.h"
#include "collection/CellTable.h"
#include "collection/Sort.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace havenlist;

namespace {

constexpr int kSmallEntries = 1000;

TForm1* window = nullptr;
BenchDialogs* dialogs = nullptr;
enum class Loaded { Other, Small, Big } loaded = Loaded::Other;

std::string collectionPath()
{
    const char* path = std::getenv("HAVENLIST_BENCH_COLLECTION");
    return path ? path : "";
}

std::string savedPath()
{
    return collectionPath() + ".saved";
}

// Everything the window has queued (layouts, the view's updates) done and the grid painted.
void settle()
{
    QCoreApplication::processEvents();
    window->WebGrid1->viewport()->repaint();
}

void openBig()
{
    dialogs->file = QString::fromStdString(collectionPath());
    window->Open1Click();
    settle();
    loaded = Loaded::Big;
}

// A command that raised a box, or left a result other than the one wanted, did not run to a
// correct end: its time must not count as met.
bool failedCommand(benchmark::State& state, int messagesBefore, bool resultRight, const char* what)
{
    if (dialogs->messages != messagesBefore) {
        state.SkipWithError(
            (std::string(what) + " raised a box: " + dialogs->lastMessage.toStdString()).c_str());
        return true;
    }
    if (!resultRight) {
        state.SkipWithError((std::string(what) + " did not leave the expected result").c_str());
        return true;
    }
    return false;
}

bool bigCollectionLoaded()
{
    return loaded == Loaded::Big && window->WebCount > 0 &&
           window->WebGrid1->grid().rowCount() == window->WebCount + 1;
}

std::uintmax_t fileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Loads the wanted collection unless it is there; false, with the benchmark marked as failed,
// when it cannot be loaded.
bool use(benchmark::State& state, Loaded wanted)
{
    if (loaded != wanted) {
        window->New1Click();
        if (wanted == Loaded::Big) {
            openBig();
        } else {
            window->WebGrid1->grid().replaceEntryRows(
                CollectionGenerator(3).entries(kSmallEntries));
            window->WebCount = kSmallEntries;
            settle();
            loaded = Loaded::Small;
        }
    }
    if (window->WebCount > 0 && window->WebGrid1->grid().rowCount() == window->WebCount + 1)
        return true;
    loaded = Loaded::Other;
    state.SkipWithError("the collection did not open");
    return false;
}

Loaded sizeOf(const benchmark::State& state)
{
    return state.range(0) ? Loaded::Big : Loaded::Small;
}

void ReadLinesFloor(benchmark::State& state)
{
    std::vector<std::string> lines;
    for (auto _ : state) {
        state.PauseTiming();
        lines = {};
        state.ResumeTiming();
        std::ifstream in(collectionPath(), std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        benchmark::DoNotOptimize(lines.data());
        if (!in.eof() || lines.empty()) {
            state.SkipWithError("cannot read the collection file");
            return;
        }
    }
}

void OpenInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        window->New1Click();
        settle();
        const int before = dialogs->messages;
        state.ResumeTiming();
        openBig();
        if (failedCommand(state, before, bigCollectionLoaded(), "Open"))
            return;
    }
}

// The least a durable save of the same bytes can cost: the file's whole text, made beforehand,
// handed to the system in one write and flushed to the disk.
void SaveFloor(benchmark::State& state)
{
    if (!use(state, Loaded::Big))
        return;
    const Grid& grid = window->WebGrid1->grid();
    std::string bytes;
    auto line = [&bytes](std::string_view text) {
        bytes += text;
        bytes += "\r\n";
    };
    line("Havenlist v.1.0");
    line(std::to_string(window->WebCount));
    for (int row = 1; row <= window->WebCount; ++row) {
        line(grid.cell(0, row));
        line(grid.cell(1, row));
    }
    for (auto _ : state) {
        const int fd = ::open(savedPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t written = 0;
        while (fd >= 0 && written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        const bool durable = fd >= 0 && written == bytes.size() && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!durable) {
            state.SkipWithError("cannot write the floor's copy");
            return;
        }
    }
}

void SaveInWindow(benchmark::State& state)
{
    if (!use(state, Loaded::Big))
        return;
    const std::uintmax_t expected = fileSize(collectionPath());
    for (auto _ : state) {
        dialogs->file = QString::fromStdString(savedPath());
        const int before = dialogs->messages;
        window->SaveAs1Click();
        state.PauseTiming();
        // The saved copy holds what was opened: the same bytes, so the same size.
        const bool saved = !window->Modified && expected > 0 && fileSize(savedPath()) == expected;
        state.ResumeTiming();
        if (failedCommand(state, before, saved, "Save As"))
            break;
    }
    // The window now names the saved copy: open the collection afresh for what follows.
    loaded = Loaded::Other;
}

void AddWeb(benchmark::State& state)
{
    if (!use(state, sizeOf(state)))
        return;
    for (auto _ : state) {
        window->AddWeb1Click();
        settle();
    }
    loaded = Loaded::Other;
}

void Keystroke(benchmark::State& state)
{
    if (!use(state, sizeOf(state)))
        return;
    window->WebGrid1->grid().setCurrentCell(kWebColumn, 1);
    QTest::keyClick(window->WebGrid1, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) {
        state.SkipWithError("no cell editor opened");
        return;
    }
    bool type = true;
    for (auto _ : state) {
        QTest::keyClick(editor, type ? Qt::Key_A : Qt::Key_Backspace);
        type = !type;
        settle();
    }
    QTest::keyClick(editor, Qt::Key_Return);
    loaded = Loaded::Other;
}

void ScrollPage(benchmark::State& state)
{
    if (!use(state, sizeOf(state)))
        return;
    QScrollBar* bar = window->WebGrid1->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        if (bar->value() == bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            settle();
            state.ResumeTiming();
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        settle();
    }
}

void DeleteFirst(benchmark::State& state)
{
    if (!use(state, sizeOf(state)))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        window->WebGrid1->grid().setCurrentCell(kWebColumn, 1);
        settle();
        state.ResumeTiming();
        window->DeleteWeb1Click();
        settle();
    }
    loaded = Loaded::Other;
}

// Edit, Sort, Web on the whole collection, as the user would see it: the order worked out in the
// sort's worker thread while the progress dialog follows it. CPU time of the whole process,
// every thread: what the sort costs the machine.
void SortInWindow(benchmark::State& state)
{
    if (!use(state, Loaded::Big))
        return;
    const int rows = window->WebGrid1->grid().rowCount();
    for (auto _ : state) {
        const int before = dialogs->messages;
        window->Web1Click();
        const bool sorted = window->Modified && window->WebGrid1->grid().rowCount() == rows;
        if (failedCommand(state, before, sorted, "Sort"))
            break;
    }
    loaded = Loaded::Other;
}

// The sort itself, apart from the window, on the first 100,000 web texts of the collection: the
// 1,000,000-entry sort is held to this figure times 100, as its comparisons grow with n^2.
void SortOrder100k(benchmark::State& state)
{
    if (!use(state, Loaded::Big))
        return;
    const Grid& grid = window->WebGrid1->grid();
    std::vector<std::string_view> texts;
    for (int r = 1; r < grid.rowCount() && texts.size() < 100000; ++r)
        texts.push_back(grid.cell(kWebColumn, r));
    for (auto _ : state) {
        if (texts.size() != 100000 || !exchangeSortOrder(texts)) {
            state.SkipWithError("too few entries for the sort's baseline");
            return;
        }
    }
}

} // namespace

BENCHMARK(ReadLinesFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SaveFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SaveInWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(AddWeb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(ScrollPage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
BENCHMARK(DeleteFirst)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK(SortOrder100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SortInWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    if (collectionPath().empty()) {
        std::fprintf(stderr, "window_bench: set HAVENLIST_BENCH_COLLECTION to a collection file\n");
        return 2;
    }
    QApplication application(argc, argv);
    BenchDialogs answers;
    dialogs = &answers;
    TForm1 form;
    window = &form;
    form.show();
    QCoreApplication::processEvents();

    const std::string big = "/1/iterations:";
    const std::string small = "/0/iterations:";
    // Open and Save wait on the disk: wall-clock time. The steps of the user's work are the
    // user-interface thread's own cost: CPU time, which other programs on the machine do not
    // inflate.
    auto ratio = [](std::string measured, std::string baseline, const char* figure, double maxRatio,
                    double maxSeconds) {
        const bool wall = maxRatio > 0;
        return RatioReporter::Ratio{measured, baseline, 1, "", figure, maxRatio, maxSeconds, wall};
    };
    const int status = runWithRatios(
        argc, argv,
        {
            ratio("OpenInWindow/iterations:3/real_time", "ReadLinesFloor/iterations:3/real_time",
                  "Open 1,000,000 in the window vs reading lines", 2, 0),
            ratio("SaveInWindow/iterations:3/real_time", "SaveFloor/iterations:3/real_time",
                  "Save 1,000,000 vs one write of the bytes + fsync", 2, 0),
            ratio("AddWeb" + big + "50/real_time", "AddWeb" + small + "50/real_time",
                  "Add Web, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("Keystroke" + big + "200/real_time", "Keystroke" + small + "200/real_time",
                  "Keystroke in a cell, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("ScrollPage" + big + "200/real_time", "ScrollPage" + small + "200/real_time",
                  "Scroll a page, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("DeleteFirst" + big + "20/real_time", "DeleteFirst" + small + "20/real_time",
                  "Delete the first entry, 1,000,000 (baseline: 1,000)", 0, 0.050),
            RatioReporter::Ratio{"SortInWindow/iterations:1/process_time",
                                 "SortOrder100k/iterations:1", 100,
                                 "baseline: sort of 100,000 scaled by n^2",
                                 "Sort 1,000,000 in the window (baseline: 100,000 x n^2, "
                                 "extrapolated)",
                                 0, 90},
        });
    window->Modified = false;
    std::remove(savedPath().c_str());
    return status;
}
