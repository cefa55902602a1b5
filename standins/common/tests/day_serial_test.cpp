/*
 * Pins the conversions between ISO dates, day serials and day texts at their edges. Dates are
 * taken to serials and back, malformed or impossible dates must give no value, and serials with a
 * fraction are turned into the text of a day, or "?" when the day falls outside years 1 to 9999.
 */
#include "standins/common/day_serial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace bz::standins {
namespace {

TEST(DaySerial, CountsDaysSince30December1899) {
    // 1900 had no leap day: 1900-01-01 is 2, and 31 days of January and 28 of February make
    // 1900-03-01 day 61. Days before the start count down from -1.
    const struct {
        const char* date;
        int serial;
    } cases[] = {
        {"1899-12-30", 0},     {"1899-12-29", -1},    {"1900-01-01", 2},     {"1900-03-01", 61},
        {"2000-02-29", 36585}, {"2026-12-22", 46378}, {"1970-01-01", 25569},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIsoDate(c.date), c.serial) << c.date;
        EXPECT_EQ(DaySerial(CalendarDay(c.serial)), c.serial) << c.date;
    }
}

TEST(DaySerial, RejectsWhatIsNotAnIsoDate) {
    for (const char* text :
         {"2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "26-12-22",
          "2026/12/22", "2026-12-22x", "", "+026-12-22", "2026-12- 2"}) {
        EXPECT_EQ(ParseIsoDate(text), std::nullopt) << text;
    }
}

TEST(ParseDigits, TakesDecimalDigitsThatFitAnIntAndNothingElse) {
    for (const auto& [text, expected] : {std::pair<const char*, int>{"0", 0},
                                         {"0042", 42},
                                         {"2026", 2026},
                                         {"2147483647", 2147483647}}) {
        // No row expects -1, so a parse that returns true without storing its result is caught,
        // even for "0".
        int value = -1;
        EXPECT_TRUE(ParseDigits(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text :
         {"", "2147483648", "99999999999999999999", "-1", "+1", "1 ", " 1", "1a", "1.5"}) {
        // A refused text must leave the caller's value as it was, also when the digits overflow
        // only at the last one, as in 2147483648.
        int value = -1;
        EXPECT_FALSE(ParseDigits(text, value)) << text;
        EXPECT_EQ(value, -1) << text;
    }
}

TEST(DayText, FlooredNamesTheDayThatHoldsADateTimeRoundedTheNearestDay) {
    // The two differ below zero and at the end of the range: -0.25 floors to day -1 but rounds to
    // day 0, and 2958465.6 floors to the last day, 9999-12-31, but rounds to 2958466, which has no
    // text.
    const struct {
        double date;
        const char* floored;
        const char* rounded;
    } cases[] = {
        {45355.99, "2024-03-04", "2024-03-05"},
        {45355.25, "2024-03-04", "2024-03-04"},
        {0, "1899-12-30", "1899-12-30"},
        {-0.25, "1899-12-29", "1899-12-30"},
        {-693593, "0001-01-01", "0001-01-01"},
        {2958465.4, "9999-12-31", "9999-12-31"},
        {2958465.6, "9999-12-31", "?"},
        {-693594, "?", "?"},
        {1e300, "?", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlooredDayText(c.date), c.floored) << c.date;
        EXPECT_EQ(RoundedDayText(c.date), c.rounded) << c.date;
    }
    // NaN compares false with every limit, so a range check must refuse it explicitly or by how it
    // is phrased.
    EXPECT_EQ(FlooredDayText(std::nan("")), "?");
    EXPECT_EQ(RoundedDayText(std::nan("")), "?");
}

}  // namespace
}  // namespace bz::standins
