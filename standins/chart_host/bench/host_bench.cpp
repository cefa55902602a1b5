// The study's time inside the chart host against the study benchmark's own pass: the same study,
// the same million bars and the same reader in the process, once called as the study benchmark
// calls it (one record, only the bar index set) and once driven by the host's session (the
// instance's record reset per call, every drawing checked and kept).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bench/figures/figure_reporter.h"
#include "platform/platform.h"
#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/chart_host/outputs/json_report.h"
#include "standins/chart_host/outputs/svg_chart.h"
#include "standins/chart_host/programs/sample_data.h"
#include "standins/chart_host/run/chart_session.h"
#include "standins/common/atomic_file.h"
#include "standins/zone_reader/zone_file.h"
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
    platform::Install(&bench::ChartPlatform());
    bench::Chart chart;
    for (auto _ : state) bench::WholePass(chart, scsf_BrackmoorZones);
    platform::Install(nullptr);
}
BENCHMARK(BM_StudyBenchmarkPass)->Unit(benchmark::kMillisecond);

// One calculation from the first bar by the host's session; a new session for each, outside the
// timing, so that the requests of earlier passes do not pile up.
void BM_HostPass(benchmark::State& state) {
    platform::Install(&bench::ChartPlatform());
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

// The host benchmark's sample data: a million one-minute bars from 2024-03-04.
SampleShape HostBenchShape() {
    SampleShape shape;
    shape.first_day = 45355;  // 2024-03-04, a Monday
    shape.days = 100000;
    shape.max_bars = 1'000'000;
    return shape;
}

// The bars file of the host benchmark's chart, as make_sample_data writes it.
const std::string& SampleBarsText() {
    static const std::string text = MakeSampleData(HostBenchShape()).bars_csv;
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

// The host benchmark's chart: its sample bars and zone file (three zones a day), the zones served
// by the benchmarks' reader, the study run on it once.
bench::BenchZones SampleZones(const std::string& zone_file) {
    zone_reader::ZoneFileParse parse =
        zone_reader::ParseZoneFile(zone_file, zone_reader::ErrorLimit::kStopAtFirst);
    if (!parse.errors.empty()) std::abort();
    bench::BenchZones zones;
    zones.zone_count = parse.table.zone_count;
    zones.dates.assign(parse.table.dates.begin(), parse.table.dates.end());
    zones.prices.assign(parse.table.prices.begin(), parse.table.prices.end());
    return zones;
}

std::unique_ptr<ChartSession> HostBenchSession() {
    const SampleData data = MakeSampleData(HostBenchShape());
    static const bench::BenchZones zones = SampleZones(data.zone_file);
    Bars bars;
    std::string error;
    if (!ParseBarsCsv(data.bars_csv, "bars.csv", bars, error)) std::abort();
    platform::Install(&bench::BenchPlatform(zones));
    auto session = std::make_unique<ChartSession>(scsf_BrackmoorZones);
    session->AddInstance(session->AddChart("bars.csv", std::move(bars)));
    session->Run(0);
    platform::Install(nullptr);
    return session;
}

const ChartSession& HostBenchChart() {
    static const std::unique_ptr<ChartSession> session = HostBenchSession();
    return *session;
}

// The chart's SVG as the host makes it (the whole chart, 1400 by 700).
void BM_ChartSvg(benchmark::State& state) {
    const Chart& chart = *HostBenchChart().charts().front();
    const std::vector<std::string> legend = {"BrackmoorZones #1: Login user/********/zones"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = ChartSvg(chart, legend, SvgSize{});
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["zones"] = static_cast<double>(chart.drawings.drawings().size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ChartSvg)->Unit(benchmark::kMillisecond);

// The drawing report of the chart's requests, in the pieces the host writes.
void BM_DrawingReport(benchmark::State& state) {
    const ChartSession& session = HostBenchChart();
    const LibraryIdentity library{"Brackmoor", 1764, "BrackmoorZones"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        WriteDrawingReportJson(library, session, [&](std::string_view piece) {
            bytes += piece.size();
            benchmark::DoNotOptimize(piece.data());
        });
    }
    state.counters["requests"] = static_cast<double>(session.requests().size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DrawingReport)->Unit(benchmark::kMillisecond);

// A file of the page's size (28 MB) staged in pieces of 256 KB and committed over the one before,
// as the host replaces its outputs: written, flushed to disk, renamed, the folder synced. The
// figure is the disk's as much as the writer's.
void BM_ReplaceFile(benchmark::State& state) {
    const std::string piece(256 * 1024, 'x');
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brk-replace-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "page.html").string();
    for (auto _ : state) {
        standins::StagedFile file;
        std::string error;
        const auto produce = [&](const standins::StagedFile::PieceWriter& write) {
            for (int i = 0; i < 112; ++i) write(piece);
        };
        if (!file.Stage(path, produce, error) || !file.Commit(error)) {
            state.SkipWithError(error.c_str());
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReplaceFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double host = reporter.Time("BM_HostPass");
    const double study = reporter.Time("BM_StudyBenchmarkPass");
    if (host > 0 && study > 0) {
        std::printf(
            "study inside the host: %.2f ms a pass over %d bars, the study benchmark's pass "
            "%.2f ms: ratio %.2f (goal: at most 2)\n",
            host, bench::kBars, study, host / study);
    }
    for (const auto& [name, what] : {std::pair{"BM_LoadBars", "ISO date-times"},
                                     std::pair{"BM_LoadBarsDaySerials", "day serials"}}) {
        const double load = reporter.Time(name);
        const double bytes = reporter.Counter(name, "bytes");
        if (load > 0) {
            std::printf(
                "bars (%s): a file of %.0f MB loaded in %.1f ms: %.2f GB/s (goal: at least 1)\n",
                what, bytes / 1e6, load, bytes / (load / 1e3) / 1e9);
        }
    }
    benchmark::Shutdown();
    return 0;
}
