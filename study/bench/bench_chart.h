// The chart of the study's benchmarks, shared by the study's own and the chart host's: a million
// bars over a thousand days, its zones served by the benchmarks' reader, and the study's record
// as a host fills it once.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_call.h"
#include "host/study_interface.h"
#include "platform/platform.h"
#include "study/bench/bench_reader.h"

namespace bz::bench {

constexpr std::int32_t kBars = 1'000'000;
constexpr std::int32_t kDays = 1'000;
constexpr std::int32_t kBarsPerDay = kBars / kDays;
constexpr std::int32_t kDates = 1'000;
constexpr std::int32_t kZones = 10;
constexpr double kFirstDay = 45000.0;

// The chart's zones: kZones a date on kDates days from kFirstDay, date i's zone z from 99 + i + z
// to 100 + i + z.
inline const BenchZones& ChartZones() {
    static const BenchZones zones = [] {
        BenchZones made;
        made.zone_count = kZones;
        for (std::int32_t i = 0; i < kDates; ++i) {
            made.dates.push_back(kFirstDay + i);
            for (std::int32_t z = 0; z < kZones; ++z) {
                made.prices.push_back(100.0 + i + z);
                made.prices.push_back(99.0 + i + z);
            }
        }
        return made;
    }();
    return zones;
}

// The platform with the reader serving the chart's zones.
inline const platform::Calls& ChartPlatform() { return BenchPlatform(ChartZones()); }

inline std::uint64_t drawings_added = 0;
inline std::int32_t DrawingExists(std::int32_t, std::int32_t) { return 0; }
inline std::int32_t AddDrawing(host::DrawingRequest*) { return ++drawings_added, 1; }

// The bars' date-times: kBarsPerDay bars a day from kFirstDay.
inline std::vector<double> BarDateTimes() {
    std::vector<double> times(kBars);
    for (std::int32_t bar = 0; bar < kBars; ++bar) {
        times[bar] = kFirstDay + bar / kBarsPerDay + (bar % kBarsPerDay) * 0.0009;
    }
    return times;
}

// The chart and an instance of the study on it, its record filled once.
struct Chart {
    Chart() : bar_times(BarDateTimes()) {
        const host::HostString empty = host::EmptyHostString(empty_text);
        inputs[0] = {empty, host::kValueTypeColor, 255};
        inputs[1] = {empty, host::kValueTypeReal, 0};
        host::FillStudyInterface(sc, empty_text, storage, inputs, 2);
        sc.DrawingExists = DrawingExists;
        sc.AddDrawing = AddDrawing;
        sc.BarDateTimes = {bar_times.data(), kBars, nullptr, nullptr, 0, 0.0};
    }
    char empty_text[1] = {'\0'};
    std::vector<double> bar_times;
    host::StudyInput inputs[2];
    std::int32_t storage[8] = {};
    host::StudyInterface sc{};
};

using StudyFunction = void (*)(host::StudyInterface*);

// One whole pass of `study` over the chart, as the study's benchmark makes it: the record kept,
// only the bar index set for each call.
inline void WholePass(Chart& chart, StudyFunction study) {
    StudyFunction volatile call = study;  // called through memory, as a host calls it
    for (std::int32_t bar = 0; bar < kBars; ++bar) {
        chart.sc.BarIndex = bar;
        call(&chart.sc);
    }
}

}  // namespace bz::bench
