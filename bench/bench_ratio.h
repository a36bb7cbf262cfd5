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
    // Seconds per iteration by benchmark name; with repetitions the mean stands for the benchmark.
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean"))
                seconds[run.run_name.str()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // ours / anchor, or -1 when either did not run (failed or filtered out).
    double ratio(const std::string& ours, const std::string& anchor) const
    {
        const auto a = seconds.find(ours), b = seconds.find(anchor);
        if (a == seconds.end() || b == seconds.end() || b->second <= 0)
            return -1;
        return a->second / b->second;
    }
};

#endif
