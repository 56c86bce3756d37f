#include "RatioReporter.h"

#include <cstdio>

namespace havenlist {

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            const double toSeconds = benchmark::GetTimeUnitMultiplier(run.time_unit);
            seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime() / toSeconds;
        }
    }
    ConsoleReporter::ReportRuns(reports);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Ratio& r : ratios_) {
        const auto measured = seconds_.find(r.measured);
        const auto baseline = seconds_.find(r.baseline);
        if (measured == seconds_.end() || baseline == seconds_.end())
            continue;
        const double base = baseline->second * r.baselineScale;
        std::printf("%-48s %9.4f s = %10.5f x baseline (%s, %.4f s)  %s\n", r.measured.c_str(),
                    measured->second, measured->second / base, r.baseline.c_str(), base, r.label);
    }
    std::fflush(stdout);
}

int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace havenlist
