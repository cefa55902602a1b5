// The chart of the study's benchmarks, shared by the study's own and the chart host's: a million
// bars over a thousand days, a reader in the process that counts its calls, and the study's
// record as a host fills it once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/study_interface.h"
#include "platform/platform.h"
#include "reader/zone_reader_api.h"

namespace bz::bench {

constexpr std::int32_t kBars = 1'000'000;
constexpr std::int32_t kDays = 1'000;
constexpr std::int32_t kBarsPerDay = kBars / kDays;
constexpr std::int32_t kDates = 1'000;
constexpr std::int32_t kZones = 10;
constexpr double kFirstDay = 45000.0;

// A reader in this process, counting its calls.
inline std::uint64_t reader_calls = 0;
inline std::int32_t BRK_READER_CALL NewSlash(const char*) { return ++reader_calls, 1; }
inline void BRK_READER_CALL Del(std::int32_t) { ++reader_calls; }
inline std::int32_t BRK_READER_CALL DateCount(std::int32_t) { return ++reader_calls, kDates; }
inline std::int32_t BRK_READER_CALL ZoneCount(std::int32_t) { return ++reader_calls, kZones; }
inline double BRK_READER_CALL Date(std::int32_t, std::int32_t i) {
    return ++reader_calls, kFirstDay + i;
}
inline double BRK_READER_CALL Top(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, 100.0 + i + z;
}
inline double BRK_READER_CALL Bot(std::int32_t, std::int32_t i, std::int32_t z) {
    return ++reader_calls, 99.0 + i + z;
}

inline platform::EntryPoint Find(platform::ModuleHandle, const char* name) {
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

inline int module_tag;
inline platform::ModuleHandle Load(const char*) { return &module_tag; }
// The platform the study sees: the reader above for its library.
inline const platform::Calls& BenchPlatform() {
    static const platform::Calls calls{Load, Find, platform::SystemCalls().GetProcessHeap,
                                       platform::SystemCalls().HeapAlloc,
                                       platform::SystemCalls().HeapFree};
    return calls;
}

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
