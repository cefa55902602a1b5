// scsf_BrackmoorZones driven as a host would, with everything the host and the reader hand it
// taken from the input: bar date-times (NaN, huge, falling), arrays exactly as long as their
// counts, inputs of any type, any text input, reader results and zone values of any kind, drawing
// numbers in use, entry points missing, allocations failing, and any order of calculations from
// the first bar, next bars and last calls. Over the test kit's doubles, which check that a number
// in use is never drawn over.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/host_string.h"
#include "host/study_input.h"
#include "reader/reader_binding.h"
#include "study/drawing_numbers.h"
#include "study/exports.h"
#include "standins/host_runtime/host_record.h"
#include "standins/host_runtime/recording_chart.h"
#include "testkit/recording_platform.h"
#include "standins/host_runtime/scripted_reader.h"

namespace {

using namespace bz;

// A double a host or a reader might hand over: ordinary days and prices, or the edges.
double AnyDouble(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return input.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                       : -std::numeric_limits<double>::infinity();
        case 2:
            return input.ConsumeFloatingPoint<double>();  // anything, 1e308 included
        case 3:
            return input.ConsumeFloatingPointInRange<double>(-3e9, 3e9);
        default:
            return 45355 + input.ConsumeFloatingPointInRange<double>(-5, 40);
    }
}

bz::host_runtime::RecordingChart* the_chart = nullptr;
std::int32_t the_chart_number = 1;

// Runs inside AddDrawing: the study asked DrawingExists first, so the number must be free; the
// chart then holds it (kept here, as the double's own log is off for speed).
void CheckRequest(host::DrawingRequest& request) {
    if (request.ChartNumber != the_chart_number) std::abort();
    if (!the_chart->in_use[request.ChartNumber].insert(request.DrawingNumber).second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The process as a freshly loaded library finds it.
    reader::ProcessReaderBinding() = {};
    study::LastDrawingNumber() = 1;

    testkit::RecordingPlatform platform;
    bz::host_runtime::ScriptedReader reader(platform.log);
    bz::host_runtime::RecordingChart chart(platform.log);
    bz::host_runtime::HostRecord host;
    reader.log_calls = false;
    chart.log_calls = false;
    the_chart = &chart;
    chart.on_add = CheckRequest;

    // The reader: which entry points it lacks, what its opens answer, what it holds.
    std::set<std::string> missing;
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        for (const char* name : reader::kEntryPointNames) {
            if (input.ConsumeBool()) missing.insert(name);
        }
    }
    if (!input.ConsumeBool() || !missing.empty()) testkit::OfferReader(reader, platform, missing);
    reader.open_results.clear();
    for (int i = input.ConsumeIntegralInRange<int>(1, 4); i > 0; --i) {
        reader.open_results.push_back(input.ConsumeBool() ? input.ConsumeIntegralInRange(-12, 5)
                                                          : input.ConsumeIntegral<std::int32_t>());
    }
    reader.date_count = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 24)
                                            : input.ConsumeIntegral<std::int32_t>() % 64;
    reader.zone_count = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 8)
                                            : input.ConsumeIntegral<std::int32_t>() % 64;
    for (int i = input.ConsumeIntegralInRange<int>(0, 24); i > 0; --i) {
        reader.dates.push_back(AnyDouble(input));
    }
    std::vector<double> tops, bottoms;
    for (int i = input.ConsumeIntegralInRange<int>(0, 16); i > 0; --i) {
        tops.push_back(AnyDouble(input));
        bottoms.push_back(AnyDouble(input));
    }
    reader.top = [&](std::int32_t i, std::int32_t z) {
        return tops.empty() ? 100.0 : tops[static_cast<std::uint32_t>(i + z) % tops.size()];
    };
    reader.bottom = [&](std::int32_t i, std::int32_t z) {
        return bottoms.empty() ? 99.0
                               : bottoms[static_cast<std::uint32_t>(i * 3 + z) % bottoms.size()];
    };

    // The chart: its number and the numbers in use on it.
    the_chart_number = input.ConsumeBool() ? 1 : input.ConsumeIntegral<std::int32_t>();
    host.sc.ChartNumber = the_chart_number;
    chart.Attach(host.sc);
    for (int i = input.ConsumeIntegralInRange<int>(0, 8); i > 0; --i) {
        chart.in_use[the_chart_number].insert(input.ConsumeBool()
                                                  ? input.ConsumeIntegralInRange(0, 12)
                                                  : input.ConsumeIntegral<std::int32_t>());
    }
    if (input.ConsumeIntegralInRange<int>(0, 15) == 0) {
        platform.allocations_before_failure = input.ConsumeIntegralInRange(0, 6);
    }

    // The defaults call, then the host's inputs as a user may have set them.
    host.sc.IsDefaultsCall = 1;
    scsf_BrackmoorZones(&host.sc);
    host.sc.IsDefaultsCall = 0;
    for (host::StudyInput& study_input : host.inputs) {
        if (input.ConsumeBool()) {
            study_input.ValueType = input.ConsumeIntegral<std::uint8_t>();
            study_input.Value = input.ConsumeIntegral<std::uint32_t>();
        }
    }
    if (input.ConsumeBool()) {
        host.sc.Inputs.Count = input.ConsumeIntegralInRange(0, 2);  // never longer than the array
    }
    std::string text = input.ConsumeRandomLengthString(300);
    host::AssignHostString(host.sc.TextInput, text.c_str());

    // Bars, the array exactly as long as its count.
    std::vector<double> bars;
    for (int i = input.ConsumeIntegralInRange<int>(0, 64); i > 0; --i)
        bars.push_back(AnyDouble(input));
    host.SetBarTimes(bars);

    // The calls.
    std::int32_t bar = 0;
    for (int step = 0; step < 200 && input.remaining_bytes() > 0; ++step) {
        host.sc.IsLastCall = 0;
        switch (input.ConsumeIntegralInRange<int>(0, 9)) {
            case 0:  // a calculation from the first bar
                bar = 0;
                break;
            case 1:  // the last call; then a new instance in its place, with fresh storage
                host.sc.IsLastCall = 1;
                host.sc.BarIndex = bar;
                scsf_BrackmoorZones(&host.sc);
                if (reader.open_handles > 0 && missing.empty()) std::abort();
                for (std::int32_t& word : host.storage) word = 0;
                bar = 0;
                continue;
            case 2:  // a bar added to the chart
                bars.push_back(AnyDouble(input));
                host.SetBarTimes(bars);
                break;
            default:  // the next bar
                if (bar + 1 < static_cast<std::int32_t>(bars.size())) ++bar;
                break;
        }
        if (bars.empty()) continue;
        host.sc.BarIndex = bar;
        scsf_BrackmoorZones(&host.sc);
    }
    host.sc.IsLastCall = 1;
    scsf_BrackmoorZones(&host.sc);
    if (reader.open_handles > 0 && missing.empty()) std::abort();  // every set it held is closed
    the_chart = nullptr;
    return 0;
}
