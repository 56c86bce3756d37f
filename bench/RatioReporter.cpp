/*
 * Gathers benchmark times while the library reports them, then compares the requested pairs once
 * every run is over. ReportRuns fills maps keyed by benchmark name, with seconds for good runs and
 * messages for failed ones. Finalize looks up both names of a pair there, so they must match the
 * library's names exactly, and prints the ratio or the reason it is missing. runWithRatios drives
 * this and turns the failed flag into the exit code.
 */
#include "RatioReporter.h"

#include <cstdio>
#include <string>

namespace havenlist {
namespace {

std::string targetText(const RatioReporter::Ratio& r)
{
    std::string text;
    char buffer[64];
    if (r.maxRatio > 0) {
        std::snprintf(buffer, sizeof buffer, "<= %gx", r.maxRatio);
        text = buffer;
    }
    if (r.maxSeconds > 0) {
        // Zero means no limit: limits of 0.01 and 0.7 give "<= 0.01x, <= 0.7 s", while 0 and 0.7
        // give "<= 0.7 s" without the comma.
        std::snprintf(buffer, sizeof buffer, "%s<= %g s", text.empty() ? "" : ", ", r.maxSeconds);
        text += buffer;
    }
    return text;
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& reports)
{
    for (const Run& run : reports) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        if (run.error_occurred) {
            // No time is stored on this branch, which is how Finalize notices the failure.
            errors_[run.benchmark_name()] = run.error_message;
        } else {
            // Adjusted times are per iteration in the run's own unit, so 2.5 ms, with a multiplier
            // of 1000, is stored as 0.0025 s.
            const double toSeconds = benchmark::GetTimeUnitMultiplier(run.time_unit);
            seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime() / toSeconds;
            wallSeconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / toSeconds;
        }
    }
    ConsoleReporter::ReportRuns(reports);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n");
    for (const Ratio& r : ratios_) {
        const auto& times = r.wallTime ? wallSeconds_ : seconds_;
        const auto measured = times.find(r.measured);
        const auto baseline = times.find(r.baseline);
        if (measured == times.end() || baseline == times.end()) {
            // If both are missing, only the measured one is named.
            const std::string& missing = measured == times.end() ? r.measured : r.baseline;
            const auto error = errors_.find(missing);
            const std::string reason = error != errors_.end() ? error->second : "did not run";
            std::printf("%-48s failed: %s: %s\n", r.measured.c_str(), missing.c_str(),
                        reason.c_str());
            if (r.figure)
                std::printf("TABLE\t%s\tfailed\t-\t-\t%s\tNO\n", r.figure, targetText(r).c_str());
            // A missed target prints NO further down but does not set this flag.
            failed_ = true;
            continue;
        }
        const double base = baseline->second * r.baselineScale;
        const double ratio = measured->second / base;
        std::printf("%-48s %9.4f s = %10.5f x baseline (%s, %.4f s)  %s\n", r.measured.c_str(),
                    measured->second, ratio, r.baseline.c_str(), base, r.label);
        if (r.figure) {
            const bool met = (r.maxRatio <= 0 || ratio <= r.maxRatio) &&
                             (r.maxSeconds <= 0 || measured->second <= r.maxSeconds);
            // One tab-separated row for the summary table: figure, ours, baseline, ratio,
            // target, met.
            std::printf("TABLE\t%s\t%.4g s\t%.4g s\t%.3gx\t%s\t%s\n", r.figure, measured->second,
                        base, ratio, targetText(r).c_str(), met ? "yes" : "NO");
        }
    }
    std::fflush(stdout);
}

int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios)
{
    // Initialize takes the flags it knows out of argv, so whatever remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

} // namespace havenlist
