// A console reporter that keeps each benchmark's time and prints, after the
// run, the ratios of pairs: for a pair {ours, theirs}, every benchmark named
// <ours><rest> beside <theirs><rest>, as theirs / ours (above 1: ours is
// faster).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/timesreporter.h"

namespace benchratio {

// Each benchmark's adjusted real time, by name.
using timetable = std::map<std::string, double>;

struct pair {
    std::string ours, theirs, title;
};

class reporter : public timesreporter {
public:
    explicit reporter(std::vector<pair> p) : pairs(std::move(p)) {}
    void printratios() const
    {
        for (const pair& p : pairs) {
            bool titled = false;
            for (const auto& [name, ours] : times) {
                if (name.rfind(p.ours, 0) != 0)
                    continue;
                auto other = times.find(p.theirs + name.substr(p.ours.size()));
                if (other == times.end() || ours <= 0)
                    continue;
                if (!titled)
                    std::printf("\n%s\n", p.title.c_str());
                titled = true;
                std::string rest = name.substr(p.ours.size());
                std::printf("  %-40s %8.2f\n", rest.empty() ? name.c_str() : rest.c_str(), other->second / ours);
            }
        }
    }

private:
    std::vector<pair> pairs;
};

// The benchmarks' main: runs what the command line selects, then the
// ratios, then whatever more the caller prints from the times.
inline int run(int argc, char** argv, std::vector<pair> pairs,
               const std::function<void(const timetable&)>& more = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    reporter r(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&r);
    r.printratios();
    if (more)
        more(r.times);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratio
