// The study's inputs, in the order of the host's `Inputs` array: what the defaults call registers
// for each, and the values a calculation call reads from them for the drawing. Every list of the
// inputs (the defaults call, the hosts' options, reports and legends, their help) reads this table.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "host/host_array.h"
#include "host/study_input.h"

namespace bz::study {

struct InputDefinition {
    const char* label;
    host::ValueType value_type;
    std::uint32_t default_value;  // as `StudyInput::Value` holds it
    const char* meaning;          // what the drawing does with it, for a host's help
};

enum InputIndex : std::int32_t { kColorInput, kAdjustmentInput, kInputCount };

inline constexpr std::array<InputDefinition, kInputCount> kInputs = {{
    {"ZoneColor", host::kValueTypeColor, 255 /* red */, "the colour of every zone"},
    {"ZoneAdjustment", host::kValueTypeReal, std::bit_cast<std::uint32_t>(0.0f),
     "a price offset added to every zone's top and bottom"},
}};

// The call's input records, as the lookups at its start found them.
using InputRecords = std::array<host::StudyInput*, kInputCount>;

// The lookups of every input, in the table's order (a braced list is evaluated in order), unrolled
// as hand-written lookups would be; each may ask the host to provide the inputs.
inline InputRecords LookUpInputs(host::HostArray<host::StudyInput>& array) {
    return [&]<std::size_t... index>(std::index_sequence<index...>) {
        return InputRecords{&host::HostArrayElement(array, static_cast<std::int32_t>(index))...};
    }
    (std::make_index_sequence<kInputCount>{});
}

// What the drawing takes of the inputs, read once per calculation call.
struct ZoneInputs {
    std::int32_t color;
    float adjustment;
};

inline ZoneInputs ReadZoneInputs(const InputRecords& inputs) {
    return {host::InputInteger(*inputs[kColorInput]), host::InputReal(*inputs[kAdjustmentInput])};
}

}  // namespace bz::study
