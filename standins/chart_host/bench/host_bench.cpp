// The study's time inside the chart host against the study benchmark's own pass: the same study,
// the same million bars and the same reader in the process, once called as the study benchmark
// calls it (one record, only the bar index set) and once driven by the host's session (the
// instance's record reset per call, every drawing checked and kept).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "standins/chart_host/chart_session.h"
#include "study/bench/bench_chart.h"
#include "study/exports.h"

namespace {

using namespace bz;
using namespace bz::chart_host;

Bars BenchBars() {
    Bars bars;
    bars.date_times = bench::BarDateTimes();
    bars.open.assign(bars.date_times.size(), 100);
    bars.high.assign(bars.date_times.size(), 101);
    bars.low.assign(bars.date_times.size(), 99);
    bars.close.assign(bars.date_times.size(), 100);
    bars.volume.assign(bars.date_times.size(), 0);
    return bars;
}

void BM_StudyBenchmarkPass(benchmark::State& state) {
    platform::Install(&bench::BenchPlatform());
    bench::Chart chart;
    for (auto _ : state) bench::WholePass(chart, scsf_BrackmoorZones);
    platform::Install(nullptr);
}
BENCHMARK(BM_StudyBenchmarkPass)->Unit(benchmark::kMillisecond);

// One calculation from the first bar by the host's session; a new session for each, outside the
// timing, so that the requests of earlier passes do not pile up.
void BM_HostPass(benchmark::State& state) {
    platform::Install(&bench::BenchPlatform());
    const Bars bars = BenchBars();
    std::size_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<ChartSession>(scsf_BrackmoorZones);
        Chart& chart = session->AddChart("bench.csv", bars);
        StudyInstance& instance = session->AddInstance(chart);
        session->DefaultsCall(chart, instance);
        state.ResumeTiming();
        session->Calculate(chart, instance, 1);
        state.PauseTiming();
        requests = session->requests().size();
        session->LastCall(chart, instance);
        session.reset();
        state.ResumeTiming();
    }
    state.counters["requests"] = static_cast<double>(requests);
    platform::Install(nullptr);
}
BENCHMARK(BM_HostPass)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double host = reporter.times["BM_HostPass"];
    const double study = reporter.times["BM_StudyBenchmarkPass"];
    if (host > 0 && study > 0) {
        std::printf(
            "study inside the host: %.2f ms a pass over %d bars, the study benchmark's pass "
            "%.2f ms: ratio %.2f (goal: at most 2)\n",
            host, bench::kBars, study, host / study);
    }
    benchmark::Shutdown();
    return 0;
}
