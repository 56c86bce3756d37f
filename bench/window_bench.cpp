// The main window's work on a big collection, measured on the real TForm1: Open until the grid
// is painted against a minimal reader splitting the file into std::string lines; Save As
// against one buffered stream writing the same bytes, both flushed to disk; and the
// user-interface thread's cost of Add Web, a keystroke in a cell, scrolling a page and Delete
// Web on the first entry (CPU time), each against the same step on a collection of 1,000 entries.
// The collection is the file named by HAVENLIST_BENCH_COLLECTION.
#include "BenchDialogs.h"
#include "RatioReporter.h"
#include "app/Havenlist01.h"
#include "bench/CollectionGenerator.h"
#include "collection/CellTable.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace havenlist;

namespace
{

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

void use(Loaded wanted)
{
    if (loaded == wanted)
        return;
    window->New1Click();
    if (wanted == Loaded::Big) {
        openBig();
        return;
    }
    window->WebGrid1->grid().replaceEntryRows(CollectionGenerator(3).entries(kSmallEntries));
    WebCount = kSmallEntries;
    settle();
    loaded = Loaded::Small;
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
    }
}

void OpenInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        window->New1Click();
        settle();
        state.ResumeTiming();
        openBig();
    }
}

void SaveFloor(benchmark::State& state)
{
    use(Loaded::Big);
    const Grid& grid = window->WebGrid1->grid();
    for (auto _ : state) {
        std::FILE* out = std::fopen(savedPath().c_str(), "wb");
        auto line = [out](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fwrite("\r\n", 1, 2, out);
        };
        line("Havenlist v.1.0");
        line(std::to_string(WebCount));
        for (int row = 1; row <= WebCount; ++row) {
            line(grid.cell(0, row));
            line(grid.cell(1, row));
        }
        std::fflush(out);
        ::fsync(fileno(out));
        std::fclose(out);
    }
}

void SaveInWindow(benchmark::State& state)
{
    use(Loaded::Big);
    for (auto _ : state) {
        dialogs->file = QString::fromStdString(savedPath());
        window->SaveAs1Click();
    }
    // The window now names the saved copy: open the collection afresh for what follows.
    loaded = Loaded::Other;
}

void AddWeb(benchmark::State& state)
{
    use(sizeOf(state));
    for (auto _ : state) {
        window->AddWeb1Click();
        settle();
    }
    loaded = Loaded::Other;
}

void Keystroke(benchmark::State& state)
{
    use(sizeOf(state));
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
    use(sizeOf(state));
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
    use(sizeOf(state));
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
                  "Save 1,000,000 vs one buffered stream + fsync", 2, 0),
            ratio("AddWeb" + big + "50/real_time", "AddWeb" + small + "50/real_time",
                  "Add Web, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("Keystroke" + big + "200/real_time", "Keystroke" + small + "200/real_time",
                  "Keystroke in a cell, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("ScrollPage" + big + "200/real_time", "ScrollPage" + small + "200/real_time",
                  "Scroll a page, 1,000,000 (baseline: 1,000)", 0, 0.005),
            ratio("DeleteFirst" + big + "20/real_time", "DeleteFirst" + small + "20/real_time",
                  "Delete the first entry, 1,000,000 (baseline: 1,000)", 0, 0.050),
        });
    Modified = false;
    std::remove(savedPath().c_str());
    return status;
}
