/*
 * Checks both readings of a study input: where the stored bits pass through unchanged, and where a
 * conversion truncates, saturates or turns NaN into 0.
 */
#include "host/study_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace bz::host {
namespace {

StudyInput Input(std::uint8_t type, std::uint32_t value) { return StudyInput{{}, type, value}; }

TEST(InputReadings, ColorAndRealInputsReadTheirValueUnchanged) {
    EXPECT_EQ(InputInteger(Input(kValueTypeColor, 255)), 255);
    // The top bit is set, so this colour reads as the negative integer -16711936 with its bits
    // intact.
    EXPECT_EQ(InputInteger(Input(kValueTypeColor, 0xFF00FF00u)),
              static_cast<std::int32_t>(0xFF00FF00u));
    for (float real : {0.0f, -0.0f, 0.25f, -1234.5f, std::numeric_limits<float>::denorm_min()}) {
        const StudyInput input = Input(kValueTypeReal, std::bit_cast<std::uint32_t>(real));
        // Compared as bits because -0.0f equals 0.0f, which would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(InputReal(input)), input.Value) << real;
    }
}

TEST(InputReadings, OtherConversionsAreTheHostsAndStayDefined) {
    const auto real = [](float value) {
        return Input(kValueTypeReal, std::bit_cast<std::uint32_t>(value));
    };
    EXPECT_EQ(InputInteger(real(2.75f)), 2);
    // Truncation is towards zero; rounding down would give -3.
    EXPECT_EQ(InputInteger(real(-2.75f)), -2);
    EXPECT_EQ(InputInteger(real(1e30f)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(InputInteger(real(-1e30f)), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(InputInteger(real(std::nanf(""))), 0);
    EXPECT_EQ(InputReal(Input(kValueTypeColor, 255)), 255.0f);
}

}  // namespace
}  // namespace bz::host
