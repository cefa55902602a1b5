// The study's time inside the chart host against the study benchmark's own pass: the same study,
// the same million bars and the same reader in the process, once called as the study benchmark
// calls it (one record, only the bar index set) and once driven by the host's session (the
// instance's record reset per call, every drawing checked and kept).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/platform.h"
#include "standins/chart_host/bars.h"
#include "standins/chart_host/chart_session.h"
#include "standins/chart_host/sample_data.h"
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

// Loading the bars file of the host benchmark's chart: a million one-minute bars as
// make_sample_data writes them, read from the file (in the page cache) in one pass.
void BM_LoadBars(benchmark::State& state) {
    SampleShape shape;
    shape.first_day = 45355;  // 2024-03-04, a Monday
    shape.days = 100000;
    shape.max_bars = 1'000'000;
    const std::string text = MakeSampleData(shape).bars_csv;
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("brk-bars-bench-" + std::to_string(getpid()) + ".csv");
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        Bars bars;
        std::string error;
        if (!LoadBarsFile(path.string(), bars, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bars.close.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadBars)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.counters.count("bytes") != 0) bytes[run.run_name.function_name] = run.counters.at("bytes");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> bytes;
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
    const double load = reporter.times["BM_LoadBars"];
    if (load > 0) {
        std::printf("bars: a file of %.0f MB loaded in %.1f ms: %.2f GB/s (goal: at least 1)\n",
                    reporter.bytes["BM_LoadBars"] / 1e6, load,
                    reporter.bytes["BM_LoadBars"] / (load / 1e3) / 1e9);
    }
    benchmark::Shutdown();
    return 0;
}
