// The console's table of the runs, keeping each benchmark's time and counters for the figures a
// benchmark program prints with their goals after its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bz::bench {

class FigureReporter : public benchmark::ConsoleReporter {
  public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {}

    // A benchmark's name is its function's, with "/" and its arguments when it has any
    // ("BM_OpenAfterOpens/1"). What it keeps of one that ran repeatedly is the median of its runs,
    // else its first run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : kept_.count(name) == 0) {
                kept_[name] = {run.GetAdjustedRealTime(), run.counters};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmark's real time in its own unit; 0 when it did not run.
    double Time(const std::string& name) const {
        const auto found = kept_.find(name);
        return found == kept_.end() ? 0.0 : found->second.time;
    }

    // One of its counters; 0 when it did not run or has no such counter.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto found = kept_.find(name);
        if (found == kept_.end()) return 0.0;
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? 0.0 : value->second.value;
    }

  private:
    struct Figures {
        double time = 0;
        benchmark::UserCounters counters;
    };
    std::map<std::string, Figures> kept_;
};

}  // namespace bz::bench
