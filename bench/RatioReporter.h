#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace havenlist {

// The console report, then one line per requested pair: how many times the baseline's CPU time
// the measured benchmark took, both from this same run, so the figure depends neither on how
// fast the machine is nor on what else runs on it. A pair whose measurement or baseline did not
// run to a correct end (an error reported with SkipWithError, or no run at all) still gets its
// row, marked NO with the reason, and runWithRatios then returns 1.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string measured;
        std::string baseline;
        double baselineScale = 1.0; // e.g. an n^2 extrapolation of the baseline
        const char* label = "";
        // A row of the summary table (see scripts/bench.sh) when set: the figure's name, the
        // largest ratio it may reach and, for a target in seconds, the most it may take.
        const char* figure = nullptr;
        double maxRatio = 0;
        double maxSeconds = 0;
        // Wall-clock time instead of CPU time: for work that waits on the disk or the screen.
        bool wallTime = false;
    };

    explicit RatioReporter(std::vector<Ratio> ratios)
        : benchmark::ConsoleReporter(OO_Tabular), ratios_(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& reports) override;
    void Finalize() override;

    // Whether any requested pair could not be measured.
    bool failed() const { return failed_; }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> seconds_;
    std::map<std::string, double> wallSeconds_;
    std::map<std::string, std::string> errors_;
    bool failed_ = false;
};

// Runs the registered benchmarks with a RatioReporter; for a benchmark program's main.
int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios);

} // namespace havenlist
