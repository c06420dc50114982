// A console reporter that keeps each run's time, so that a benchmark program
// can print the ratio of two implementations' times at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class timesreporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // by benchmark name
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
