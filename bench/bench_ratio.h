// The benchmarks' shared reporter: the console table as usual, and each benchmark's real time per
// iteration kept so that main can print its ratio to the anchor after the table.
#ifndef VELK_BENCH_RATIO_H
#define VELK_BENCH_RATIO_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RATIO_REPORTER : public benchmark::ConsoleReporter
{
public:
    // Seconds per iteration by benchmark name; with repetitions the aggregate named below stands
    // for the benchmark.
    std::map<std::string, double> seconds;

    // "median" suits benchmarks whose runs a busy machine disturbs (child processes, big files).
    std::string aggregate = "mean";

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == aggregate))
                seconds[run.run_name.str()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the benchmark, or -1 when it did not run. The name may leave out
    // the options the table shows after it ("/min_time:...", "/real_time").
    double seconds_of(const std::string& name) const
    {
        const auto exact = seconds.find(name);
        if (exact != seconds.end())
            return exact->second;
        const auto next = seconds.lower_bound(name + "/");
        if (next != seconds.end() && next->first.compare(0, name.size() + 1, name + "/") == 0)
            return next->second;
        return -1;
    }

    // ours / anchor, or -1 when either did not run (failed or filtered out).
    double ratio(const std::string& ours, const std::string& anchor) const
    {
        const double a = seconds_of(ours), b = seconds_of(anchor);
        if (a < 0 || b <= 0)
            return -1;
        return a / b;
    }

    // One line: both times in milliseconds and the ratio, then, when target > 0, whether the
    // ratio is within it.
    void print_ratio(const char* what, const char* ours, const char* ours_label, const char* anchor,
                     const char* anchor_label, double target = 0) const
    {
        const double r = ratio(ours, anchor);
        if (r < 0)
        {
            std::printf("%s: no ratio (a run failed or was filtered out)\n", what);
            return;
        }
        std::printf("%s: %s %.2f ms, %s %.2f ms, ratio %.2f", what, ours_label,
                    seconds_of(ours) * 1e3, anchor_label, seconds_of(anchor) * 1e3, r);
        if (target > 0)
            std::printf(" (target %.1f) %s", target,
                        r <= target ? "within target" : "ABOVE TARGET");
        std::printf("\n");
    }
};

#endif
