// One input of a study, as the host stores it with the chart, and the host's readings of it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/host_string.h"

namespace bz::host {

enum ValueType : std::uint8_t {
    kValueTypeReal = 2,    // `Value` holds a 32-bit real
    kValueTypeColor = 14,  // `Value` holds a colour, red in the lowest byte
};

struct StudyInput {
    HostString Name;
    std::uint8_t ValueType;
    std::uint32_t Value;  // an integer or the bits of a 32-bit real, by `ValueType`
};

// The host's integer reading: a real input is converted, saturating; any other type is the
// stored integer unchanged.
inline std::int32_t InputInteger(const StudyInput& input) {
    if (input.ValueType != kValueTypeReal) return static_cast<std::int32_t>(input.Value);
    const float real = std::bit_cast<float>(input.Value);
    if (std::isnan(real)) return 0;
    if (real >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (real < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(real);
}

// The host's real reading: a real input is the stored real unchanged; any other type is its
// integer converted.
inline float InputReal(const StudyInput& input) {
    if (input.ValueType == kValueTypeReal) return std::bit_cast<float>(input.Value);
    return static_cast<float>(static_cast<std::int32_t>(input.Value));
}

inline void SetInputInteger(StudyInput& input, std::uint8_t type, std::int32_t value) {
    input.ValueType = type;
    input.Value = static_cast<std::uint32_t>(value);
}

inline void SetInputReal(StudyInput& input, std::uint8_t type, float value) {
    input.ValueType = type;
    input.Value = std::bit_cast<std::uint32_t>(value);
}

}  // namespace bz::host
