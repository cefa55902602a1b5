/*
 * Pins the exact text that RealText gives for doubles and floats and that JsonString gives for
 * strings, quotes included; each case stands alone.
 */
#include "standins/chart_host/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "standins/chart_host/json_report.h"

namespace bz::chart_host {
namespace {

TEST(RealText, WritesTheShortestTextThatReadsBack) {
    EXPECT_EQ(RealText(45355.0), "45355");
    EXPECT_EQ(RealText(45355.395833333336), "45355.395833333336");
    EXPECT_EQ(RealText(0.1), "0.1");
    // The sign of a negative zero is dropped.
    EXPECT_EQ(RealText(-0.0), "0");
    EXPECT_EQ(RealText(1e300), "1e+300");
    EXPECT_EQ(RealText(100.25f), "100.25");
    EXPECT_EQ(RealText(0.1f), "0.1");  // the 32-bit real's own digits, not its widening's
    EXPECT_EQ(RealText(0x1p-126f), "1.1754944e-38");
    // JSON has no infinity or NaN, so both are written as null.
    EXPECT_EQ(RealText(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(RealText(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("line\nend\ttab\r"), "\"line\\u000aend\\u0009tab\\u000d\"");
    // Bytes that are no UTF-8, and other control characters, become U+FFFD.
    EXPECT_EQ(JsonString("caf\xE9 \x01 \xC3\xA9"), "\"caf\xEF\xBF\xBD \xEF\xBF\xBD \xC3\xA9\"");
}

}  // namespace
}  // namespace bz::chart_host
