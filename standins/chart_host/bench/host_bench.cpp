// The study's time inside the chart host against the study benchmark's own pass: the same study,
// the same million bars and the same reader in the process, once called as the study benchmark
// calls it (one record, only the bar index set) and once driven by the host's session (the
// instance's record reset per call, every drawing checked and kept).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "standins/chart_host/bars.h"
#include "standins/chart_host/chart_session.h"
#include "standins/chart_host/date_time_text.h"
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

// The bars file of the host benchmark's chart: a million one-minute bars as make_sample_data
// writes them.
const std::string& SampleBarsText() {
    static const std::string text = [] {
        SampleShape shape;
        shape.first_day = 45355;  // 2024-03-04, a Monday
        shape.days = 100000;
        shape.max_bars = 1'000'000;
        return MakeSampleData(shape).bars_csv;
    }();
    return text;
}

// The same bars with day serials for date-times, as a spreadsheet's export has them.
std::string WithDaySerials(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = text.find('\n') + 1;  // after the header
    out.append(text, 0, at);
    while (at < text.size()) {
        const std::size_t comma = text.find(',', at);
        const std::size_t end = text.find('\n', comma);
        char serial[32];
        std::snprintf(serial, sizeof serial, "%.8f",
                      ParseDateTime(std::string_view(text).substr(at, comma - at)).value());
        out += serial;
        out.append(text, comma, end + 1 - comma);
        at = end + 1;
    }
    return out;
}

// Loading a bars file of `text`, from the file (in the page cache) in one pass.
void LoadBarsFrom(benchmark::State& state, const std::string& text) {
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

void BM_LoadBars(benchmark::State& state) { LoadBarsFrom(state, SampleBarsText()); }
BENCHMARK(BM_LoadBars)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBarsDaySerials(benchmark::State& state) {
    LoadBarsFrom(state, WithDaySerials(SampleBarsText()));
}
BENCHMARK(BM_LoadBarsDaySerials)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (run.counters.count("bytes") != 0)
                bytes[run.run_name.function_name] = run.counters.at("bytes");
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
    for (const auto& [name, what] : {std::pair{"BM_LoadBars", "ISO date-times"},
                                     std::pair{"BM_LoadBarsDaySerials", "day serials"}}) {
        const double load = reporter.times[name];
        if (load > 0) {
            std::printf(
                "bars (%s): a file of %.0f MB loaded in %.1f ms: %.2f GB/s (goal: at least 1)\n",
                what, reporter.bytes[name] / 1e6, load, reporter.bytes[name] / (load / 1e3) / 1e9);
        }
    }
    benchmark::Shutdown();
    return 0;
}
