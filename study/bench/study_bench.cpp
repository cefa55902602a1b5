// The study's cost on a chart: a bar that starts no day against a baseline that does only what
// the day gate must do, and one whole pass over a million bars.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/study_interface.h"
#include "platform/platform.h"
#include "reader/zone_reader_api.h"
#include "study/day_numbers.h"
#include "study/exports.h"

namespace {

using namespace bz;

constexpr std::int32_t kBars = 1'000'000;
constexpr std::int32_t kDays = 1'000;
constexpr std::int32_t kBarsPerDay = kBars / kDays;
constexpr std::int32_t kDates = 1'000;
constexpr std::int32_t kZones = 10;
constexpr double kFirstDay = 45000.0;

// A reader in this process, counting its calls.
std::uint64_t reader_calls = 0;
std::int32_t BRK_READER_CALL NewSlash(const char*) { return ++reader_calls, 1; }
void BRK_READER_CALL Del(std::int32_t) { ++reader_calls; }
std::int32_t BRK_READER_CALL DateCount(std::int32_t) { return ++reader_calls, kDates; }
std::int32_t BRK_READER_CALL ZoneCount(std::int32_t) { return ++reader_calls, kZones; }
double BRK_READER_CALL Date(std::int32_t, std::int32_t i) { return ++reader_calls, kFirstDay + i; }
double BRK_READER_CALL Top(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, 100.0 + i + z;
}
double BRK_READER_CALL Bot(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, 99.0 + i + z;
}

platform::EntryPoint Find(platform::ModuleHandle, const char* name) {
    static const std::map<std::string, platform::EntryPoint> entries = {
        {"QLXNewSlash", reinterpret_cast<platform::EntryPoint>(&NewSlash)},
        {"QLXDel", reinterpret_cast<platform::EntryPoint>(&Del)},
        {"QLXDateCount", reinterpret_cast<platform::EntryPoint>(&DateCount)},
        {"QLXZoneCount", reinterpret_cast<platform::EntryPoint>(&ZoneCount)},
        {"QLXDate", reinterpret_cast<platform::EntryPoint>(&Date)},
        {"QLXZoneTop", reinterpret_cast<platform::EntryPoint>(&Top)},
        {"QLXZoneBot", reinterpret_cast<platform::EntryPoint>(&Bot)},
    };
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : found->second;
}

int module_tag;
platform::ModuleHandle Load(const char*) { return &module_tag; }
const platform::Calls kBenchPlatform{Load, Find, platform::SystemCalls().GetProcessHeap,
                                     platform::SystemCalls().HeapAlloc,
                                     platform::SystemCalls().HeapFree};

std::uint64_t drawings_added = 0;
std::int32_t DrawingExists(std::int32_t, std::int32_t) { return 0; }
std::int32_t AddDrawing(host::DrawingRequest*) { return ++drawings_added, 1; }

// A chart of kBars bars over kDays days, and an instance of the study on it.
struct Chart {
    Chart() : bar_times(kBars) {
        for (std::int32_t bar = 0; bar < kBars; ++bar) {
            bar_times[bar] = kFirstDay + bar / kBarsPerDay + (bar % kBarsPerDay) * 0.0009;
        }
        const host::HostString empty{empty_text, 0, 0, empty_text};
        inputs[0] = {empty, host::kValueTypeColor, 255};
        inputs[1] = {empty, host::kValueTypeReal, 0};
        sc.RecordSize = sizeof sc;
        sc.InstanceStorage = storage;
        sc.DrawingExists = DrawingExists;
        sc.AddDrawing = AddDrawing;
        sc.StudyName = sc.StudyTitle = sc.TextInputName = sc.TextInput = empty;
        sc.Inputs = {inputs, 2, nullptr, nullptr, 0, {empty, 0, 0}};
        sc.BarDateTimes = {bar_times.data(), kBars, nullptr, nullptr, 0, 0.0};
    }
    char empty_text[1] = {'\0'};
    std::vector<double> bar_times;
    host::StudyInput inputs[2];
    std::int32_t storage[8] = {};
    host::StudyInterface sc{};
};

// Only what the day gate must do: two reads of the bar date-times, two floors (the study's own),
// a compare.
void GateOnly(host::StudyInterface* sc) {
    const double now = host::HostArrayElement(sc->BarDateTimes, sc->BarIndex);
    const double before = host::HostArrayElement(sc->BarDateTimes, sc->BarIndex - 1);
    benchmark::DoNotOptimize(study::BarDay(now) > study::BarDay(before));
}

using StudyFunction = void (*)(host::StudyInterface*);

void NonGateBars(benchmark::State& state, StudyFunction function) {
    platform::Install(&kBenchPlatform);
    Chart chart;
    StudyFunction volatile study = function;  // called through memory, as a host calls it
    chart.sc.BarIndex = 0;
    study(&chart.sc);  // opens and draws the first day
    std::int32_t bar = 1, in_day = 1;
    for (auto _ : state) {
        chart.sc.BarIndex = bar;
        study(&chart.sc);
        ++bar;
        if (++in_day == kBarsPerDay) {  // skip the bar that starts the next day
            in_day = 1;
            bar = bar + 1 < kBars ? bar + 1 : 1;
        }
    }
    platform::Install(nullptr);
}

void BM_NonGateBar_Study(benchmark::State& state) { NonGateBars(state, scsf_BrackmoorZones); }
void BM_NonGateBar_GateOnly(benchmark::State& state) { NonGateBars(state, GateOnly); }

void BM_WholePass(benchmark::State& state) {
    platform::Install(&kBenchPlatform);
    Chart chart;
    StudyFunction volatile study = scsf_BrackmoorZones;
    std::uint64_t calls_per_pass = 0, drawings_per_pass = 0;
    for (auto _ : state) {
        const std::uint64_t calls = reader_calls, drawings = drawings_added;
        for (std::int32_t bar = 0; bar < kBars; ++bar) {
            chart.sc.BarIndex = bar;
            study(&chart.sc);
        }
        calls_per_pass = reader_calls - calls;
        drawings_per_pass = drawings_added - drawings;
    }
    state.counters["reader_calls"] = static_cast<double>(calls_per_pass);
    state.counters["drawings"] = static_cast<double>(drawings_per_pass);
    platform::Install(nullptr);
}

BENCHMARK(BM_NonGateBar_Study)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_NonGateBar_GateOnly)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_WholePass)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    // Keeps each benchmark's time: the median when it ran repeatedly, else its one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                  : times.count(name) == 0) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double study = reporter.times["BM_NonGateBar_Study"];
    const double gate = reporter.times["BM_NonGateBar_GateOnly"];
    if (study > 0 && gate > 0) {
        std::printf(
            "study: %.2f ns per bar that starts no day, gate alone %.2f ns: ratio %.2f "
            "(goal: at most 1.5)\n",
            study, gate, study / gate);
    }
    benchmark::Shutdown();
    return 0;
}
