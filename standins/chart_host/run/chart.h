// A chart as the host keeps it: its bars, its drawings and the study instances applied to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/study_input.h"
#include "host/study_interface.h"
#include "standins/chart_host/inputs/bars.h"
#include "standins/chart_host/run/chart_drawings.h"
#include "study/inputs.h"

namespace bz::chart_host {

// What a user sets on one instance; anything unset keeps the study's default.
struct InstanceSettings {
    std::optional<std::string> text_input;  // "User/Password/ZoneFile"
    // By study::InputIndex: the value a user gave the input (a colour, a real or an integer), as
    // given; the host stores it by the type the study registered.
    std::array<std::optional<double>, study::kInputCount> inputs{};
    std::optional<std::int32_t> remove_after_bar;
};

// One study on one chart. The host keeps its inputs and its storage for the instance's life.
struct StudyInstance {
    // The inputs' labels start as the host's empty text, held by the instance itself, so the
    // instance stays where it was made.
    StudyInstance(int id, InstanceSettings settings);
    StudyInstance(const StudyInstance&) = delete;
    StudyInstance& operator=(const StudyInstance&) = delete;
    // Gives back the input labels that the study assigned.
    ~StudyInstance();

    int id;  // unique in the process, from 1
    InstanceSettings settings;
    std::string study_name, study_title, text_input_name;  // as the defaults call wrote them
    std::vector<char> text_input = {'\0'};                 // NUL-terminated, kept for the calls
    std::array<host::StudyInput, study::kInputCount> inputs{};
    // Per-instance storage: the first integer 0 for a new instance.
    std::array<std::int32_t, 64> storage{};
    bool removed = false;
    char empty_text[1] = {'\0'};
    // The host's record of the instance's calls: one for the instance's life, set up when the
    // instance is added to a chart and reset by the host, call by call, where it must be. The
    // host settings at bytes 4, 8, 16, 20 and 1312 stay in it as the study last wrote them.
    host::StudyInterface record{};
    // Drawings the chart took from the instance in its latest calculation from the first bar:
    // what it has on the chart, or had when it was removed.
    std::size_t zones_drawn = 0;
    // With none drawn, why, as far as the host can tell (set once the studies have run).
    std::string no_zones_reason;

    std::string TextInput() const { return text_input.data(); }
};

struct Chart {
    Chart(std::int32_t number, std::string bars_name, Bars bars)
        : number(number),
          bars_name(std::move(bars_name)),
          bars(std::move(bars)),
          day_count(this->bars.DayCount()),
          drawings(number) {}

    std::int32_t number;  // from 1, in the order of the charts
    std::string bars_name;
    // Not changed once the chart has them. With `arriving`, the chart has them once it has ended;
    // until then the studies calculate on the rows it hands on, and leave these alone.
    Bars bars;
    ArrivingBars* arriving = nullptr;
    std::size_t day_count;
    ChartDrawings drawings;
    std::vector<std::unique_ptr<StudyInstance>> instances;
};

}  // namespace bz::chart_host
