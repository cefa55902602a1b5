// The study driven through its export, with a host record, a scripted reader and a chart double,
// all logging into one call log; the process-wide state starts as a freshly loaded library's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader_binding.h"
#include "standins/host_runtime/host_record.h"
#include "standins/host_runtime/recording_chart.h"
#include "standins/host_runtime/scripted_reader.h"
#include "study/drawing_numbers.h"
#include "study/exports.h"
#include "study/zone_state.h"
#include "testkit/recording_platform.h"

namespace bz::study {

class StudyTest : public testing::Test {
  protected:
    StudyTest() : reader(platform.log), chart(platform.log) {
        reader::ProcessReaderBinding() = {};
        LastDrawingNumber() = 1;
        testkit::OfferReader(reader, platform);
        chart.Attach(host.sc);
        host.sc.ChartNumber = 1;
        host::SetInputInteger(host.inputs[0], host::kValueTypeColor, 255);
        host::SetInputReal(host.inputs[1], host::kValueTypeReal, 0.0f);
        SetText("ann/secret/zones");
    }

    void SetText(const char* text) {
        host::AssignHostString(host.sc.TextInput, text);
        platform.log.clear();
    }

    void SetBars(std::vector<double> date_times) {
        bars = std::move(date_times);
        host.SetBarTimes(bars);
    }

    void Calculate(std::int32_t bar_index) {
        host.sc.IsDefaultsCall = 0;
        host.sc.IsLastCall = 0;
        host.sc.BarIndex = bar_index;
        scsf_BrackmoorZones(&host.sc);
    }

    void LastCall(std::int32_t bar_index) {
        host.sc.IsDefaultsCall = 0;
        host.sc.IsLastCall = 1;
        host.sc.BarIndex = bar_index;
        scsf_BrackmoorZones(&host.sc);
    }

    // One call for every bar, from the first.
    void CalculateAll() {
        for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(bars.size()); ++bar) {
            Calculate(bar);
        }
    }

    // The log without its first `from` entries.
    std::vector<std::string> LogFrom(std::size_t from) const {
        return {platform.log.begin() + static_cast<std::ptrdiff_t>(from), platform.log.end()};
    }

    ZoneState& State() { return *reinterpret_cast<ZoneState*>(host.storage); }

    testkit::RecordingPlatform platform;
    host_runtime::ScriptedReader reader;
    host_runtime::RecordingChart chart;
    host_runtime::HostRecord host;
    std::vector<double> bars;
};

}  // namespace bz::study
