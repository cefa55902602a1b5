// The study's cost on a chart: a bar that starts no day against a baseline that does only what
// the day gate must do, and one whole pass over a million bars.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/figures/figure_reporter.h"
#include "host/study_interface.h"
#include "platform/platform.h"
#include "study/bench/bench_chart.h"
#include "study/day_numbers.h"
#include "study/exports.h"

namespace {

using namespace bz;
using namespace bz::bench;

// Only what the day gate must do: two reads of the bar date-times, two floors (the study's own),
// a compare.
void GateOnly(host::StudyInterface* sc) {
    const double now = host::HostArrayElement(sc->BarDateTimes, sc->BarIndex);
    const double before = host::HostArrayElement(sc->BarDateTimes, sc->BarIndex - 1);
    benchmark::DoNotOptimize(study::BarDay(now) > study::BarDay(before));
}

// Nothing at all: what the call itself costs, made the same way.
void EmptyStudy(host::StudyInterface*) {}

// Calls of a study on the bars that start no day, in order, the day's first bar skipped.
class NonGateWalk {
  public:
    explicit NonGateWalk(StudyFunction function) : study_(function) {
        chart_.sc.BarIndex = 0;
        study_(&chart_.sc);  // opens and draws the first day
    }
    void Call() {
        chart_.sc.BarIndex = bar_;
        study_(&chart_.sc);
        ++bar_;
        if (++in_day_ == kBarsPerDay) {  // skip the bar that starts the next day
            in_day_ = 1;
            bar_ = bar_ + 1 < kBars ? bar_ + 1 : 1;
        }
    }

  private:
    Chart chart_;
    StudyFunction volatile study_;  // called through memory, as a host calls it
    std::int32_t bar_ = 1, in_day_ = 1;
};

void NonGateBars(benchmark::State& state, StudyFunction function) {
    platform::Install(&ChartPlatform());
    {
        NonGateWalk walk(function);
        for (auto _ : state) walk.Call();
    }
    platform::Install(nullptr);
}

// The study's time for a bar that starts no day over the gate's, as the median of the ratios of
// rounds that time the two in turn: on a shared machine the speed drifts between two benchmarks
// run one after the other, but hardly within one round.
double PairedStudyOverGate(int rounds, int calls_per_round) {
    platform::Install(&ChartPlatform());
    NonGateWalk study(scsf_BrackmoorZones), gate(GateOnly);
    const auto timed = [calls_per_round](NonGateWalk& walk) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls_per_round; ++i) walk.Call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    timed(study), timed(gate);  // warmed up
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double study_seconds = timed(study);
        ratios.push_back(study_seconds / timed(gate));
    }
    platform::Install(nullptr);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

void BM_NonGateBar_Study(benchmark::State& state) { NonGateBars(state, scsf_BrackmoorZones); }
void BM_NonGateBar_GateOnly(benchmark::State& state) { NonGateBars(state, GateOnly); }
void BM_NonGateBar_EmptyStudy(benchmark::State& state) { NonGateBars(state, EmptyStudy); }

void BM_WholePass(benchmark::State& state) {
    platform::Install(&ChartPlatform());
    Chart chart;
    std::uint64_t calls_per_pass = 0, drawings_per_pass = 0;
    for (auto _ : state) {
        const std::uint64_t calls = reader_calls, drawings = drawings_added;
        WholePass(chart, scsf_BrackmoorZones);
        calls_per_pass = reader_calls - calls;
        drawings_per_pass = drawings_added - drawings;
    }
    state.counters["reader_calls"] = static_cast<double>(calls_per_pass);
    state.counters["drawings"] = static_cast<double>(drawings_per_pass);
    platform::Install(nullptr);
}

BENCHMARK(BM_NonGateBar_Study)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_NonGateBar_GateOnly)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_NonGateBar_EmptyStudy)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double study = reporter.Time("BM_NonGateBar_Study");
    const double gate = reporter.Time("BM_NonGateBar_GateOnly");
    const double empty = reporter.Time("BM_NonGateBar_EmptyStudy");
    if (study > 0 && gate > 0) {
        constexpr int kRounds = 101, kCallsPerRound = 200'000;
        std::printf(
            "study: %.2f ns per bar that starts no day, gate alone %.2f ns, an empty study called "
            "the same way %.2f ns (the call's own cost); study / gate: median of %d paired "
            "rounds of %d calls each %.2f (goal: at most 1.5)\n",
            study, gate, empty, kRounds, kCallsPerRound,
            PairedStudyOverGate(kRounds, kCallsPerRound));
    }
    benchmark::Shutdown();
    return 0;
}
