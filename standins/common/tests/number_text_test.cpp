// The one number parser and the one real formatter of the stand-ins.
#include "standins/common/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bz::standins {
namespace {

// Compares the fast road with the standard one on `text` up to its end; returns whether the
// fast road took it.
bool MatchesFromChars(const std::string& text) {
    const char* end = text.data() + text.size();
    double fast = 0, standard = 0;
    const char* fast_stop = ReadSimpleDecimal(text.data(), end, fast);
    // A null stop means the fast road declined the text. That is not a failure here: each caller
    // decides whether the text had to be taken.
    if (fast_stop == nullptr) return false;
    // The fixed format knows no exponent, so the standard road stops at an "e" as the fast one
    // must.
    const auto [standard_stop, ec] =
        std::from_chars(text.data(), end, standard, std::chars_format::fixed);
    EXPECT_EQ(ec, std::errc{}) << text;
    EXPECT_EQ(fast_stop, standard_stop) << text;
    // Compares the bytes, not the values: -0.0 == 0.0 holds, so a lost minus sign would pass an
    // ordinary comparison.
    EXPECT_EQ(std::memcmp(&fast, &standard, sizeof fast), 0)
        << text << ": " << fast << " against " << standard;
    return true;
}

TEST(ReadSimpleDecimal, TakesPlainDecimalsAndAgreesWithFromChars) {
    // Up to 15 digits are taken, and zeros count: "0.00000000000001" has one digit before the
    // point and 14 after it. Where more text follows, as in "5," or "-3.5x", the stop must be at
    // the first character that is not part of the number.
    for (const char* text :
         {"4712.25", "0.1", "-0", "-0.0", "00012.50", "123456789012345", "0.00000000000001",
          "1.7976931348623", "9.99999999999999", "5,", "4712.25\r", "7 ", "-3.5x", "0.3",
          // Across the ninth digit, where the digits leave 32 bits for 64.
          "999999999", "4294967295", "4294967296.5", "12345678.9876543", "99999999.9",
          "-123456789.123456"}) {
        EXPECT_TRUE(MatchesFromChars(text)) << text;
    }
}

TEST(ReadSimpleDecimal, StepsAsideForWhatItCannotReadExactly) {
    // Null does not mean that the text is no number. "1234567890123456" is only one digit too
    // long, and ".5" is declined here though ParseReal reads it as 0.5 by its other road.
    for (const char* text : {"", "-", ".5", "5.", "+5", "1234567890123456", "0.000000000000001",
                             "nan", "inf", " 5", "-x", "1e5"}) {
        double value = 0;
        const char* stop = ReadSimpleDecimal(text, text + std::strlen(text), value);
        // "1e5" is read as far as "1", as std::from_chars reads it.
        if (std::string_view(text) == "1e5") {
            EXPECT_TRUE(MatchesFromChars(text));
        } else {
            EXPECT_EQ(stop, nullptr) << text;
        }
    }
}

TEST(ReadSimpleDecimal, AgreesWithFromCharsOnManyRandomDecimals) {
    // The standard fixes the output of this generator for a given seed, and the texts use it
    // without a distribution, so every run tries the same decimals.
    std::mt19937_64 random(20261222);
    int taken = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        // 1 to 9 digits before the point and 0 to 8 after it make at most 17. Of the 81 pairs of
        // lengths only 8+8, 9+7 and 9+8 exceed 15, so about 192,600 of the 200,000 texts should be
        // taken.
        const int integer_digits = 1 + static_cast<int>(random() % 9);
        const int fraction_digits = static_cast<int>(random() % 9);
        for (int d = 0; d < integer_digits; ++d) text += static_cast<char>('0' + random() % 10);
        if (fraction_digits > 0) text += '.';
        for (int d = 0; d < fraction_digits; ++d) text += static_cast<char>('0' + random() % 10);
        // Ends the number with a separator, so both roads have to stop before the end of the text.
        text += ",\n"[random() % 2];
        if (MatchesFromChars(text)) ++taken;
        // One wrong rule could fail thousands of times; the first failure is enough.
        if (::testing::Test::HasFailure()) break;
    }
    // Nearly all of them have 15 digits or fewer.
    EXPECT_GT(taken, 150000);
}

TEST(ParseReal, ReadsTheWholeTextOrSaysWhyNot) {
    double value = 7;
    EXPECT_EQ(ParseReal("4712.25", value), NumberProblem::kNone);
    EXPECT_EQ(value, 4712.25);
    EXPECT_EQ(ParseReal("1e3", value), NumberProblem::kNone);
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(ParseReal("1234567890.1234567", value), NumberProblem::kNone);  // the slow road
    EXPECT_EQ(value, 1234567890.1234567);
    EXPECT_EQ(ParseReal(".5", value), NumberProblem::kNone);
    EXPECT_EQ(value, 0.5);

    // Set back to 7 so that the last check of this test can tell whether a failing call wrote to
    // it.
    value = 7;
    EXPECT_EQ(ParseReal("", value), NumberProblem::kEmpty);
    // Without exponents the number ends after "1", and the "e3" left over makes the text
    // malformed, though the same text gave 1000 above.
    EXPECT_EQ(ParseReal("1e3", value, RealForm::kDecimal), NumberProblem::kMalformed);
    EXPECT_EQ(ParseReal("12x", value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseReal("+1", value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseReal(" 1", value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseReal("1 ", value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseReal("1e999", value), NumberProblem::kOutOfRange);
    EXPECT_EQ(ParseReal("inf", value), NumberProblem::kNotFinite);
    // The form does not matter here: "nan" is told apart from malformed text even where only plain
    // decimals are allowed.
    EXPECT_EQ(ParseReal("nan", value, RealForm::kDecimal), NumberProblem::kNotFinite);
    EXPECT_EQ(value, 7);  // untouched by every failure
}

TEST(ParseWhole, ReadsTheWholeTextInItsBase) {
    std::int32_t signed_value = 0;
    std::uint32_t unsigned_value = 0;
    EXPECT_EQ(ParseWhole("-12", signed_value), NumberProblem::kNone);
    EXPECT_EQ(signed_value, -12);
    EXPECT_EQ(ParseWhole("ff", unsigned_value, 16), NumberProblem::kNone);
    EXPECT_EQ(unsigned_value, 255u);
    EXPECT_EQ(ParseWhole("", unsigned_value), NumberProblem::kEmpty);
    // A minus sign is refused for an unsigned type; the value does not wrap round to 4294967295.
    EXPECT_EQ(ParseWhole("-1", unsigned_value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseWhole("+1", signed_value), NumberProblem::kMalformed);
    EXPECT_EQ(ParseWhole("1.5", signed_value), NumberProblem::kMalformed);
    // 2 to the power of 32, one more than 32 bits hold. The value keeps the 255 read from "ff".
    EXPECT_EQ(ParseWhole("4294967296", unsigned_value), NumberProblem::kOutOfRange);
    EXPECT_EQ(unsigned_value, 255u);
}

TEST(RealText, WritesTheShortestTextThatReadsBack) {
    EXPECT_EQ(RealText(45355.0), "45355");
    EXPECT_EQ(RealText(45355.395833333336), "45355.395833333336");
    EXPECT_EQ(RealText(0.1), "0.1");
    // The sign of a negative zero is dropped, so the text reads back as an equal value but not as
    // the same bits.
    EXPECT_EQ(RealText(-0.0), "0");
    EXPECT_EQ(RealText(1e300), "1e+300");
    EXPECT_EQ(RealText(100.25f), "100.25");
    EXPECT_EQ(RealText(0.1f), "0.1");  // the 32-bit real's own digits, not its widening's
    EXPECT_EQ(RealText(0x1p-126f), "1.1754944e-38");
    EXPECT_EQ(RealText(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(RealText(std::numeric_limits<float>::quiet_NaN()), "null");
    std::string out = "x=";
    AppendRealText(out, 2.5);
    AppendRealText(out, 0.25f);
    // Both calls append to what is there and put nothing between: "x=", "2.5", "0.25".
    EXPECT_EQ(out, "x=2.50.25");
}

TEST(AppendFixed, WritesWhatPrintfWritesForTheSameDecimals) {
    std::mt19937_64 random(7);
    // The standard leaves the method of this distribution to the library, so the values may differ
    // between platforms in spite of the fixed seed.
    std::uniform_real_distribution<double> spread(-5000, 5000);
    // 0.125 is an exact half at two decimals, while 1.005 is stored slightly below one and must
    // round down. 4503599627370495.5 is 2 to the power of 52 less a half; from that power on a
    // double has no fraction. The quotients of 0x1p52 reach this border once multiplied by 100 or
    // 1e6.
    const double edges[] = {0.0,
                            -0.0,
                            0.5,
                            1.5,
                            2.5,
                            0.125,
                            0.005,
                            1.005,
                            99.995,
                            1e15,
                            -1e15,
                            1e300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            0x1p52 / 100,
                            std::nextafter(0x1p52 / 100, 0.0),
                            -0x1p52 / 1e6,
                            4503599627370495.5,
                            -0.001};
    // Values at and beside halves of the last decimal, where a rounding taken from a product
    // that is not exact would go the wrong way.
    std::vector<double> values(std::begin(edges), std::end(edges));
    // A whole number plus 0.5, divided by 100 or 1000, lies at a half of the second or third
    // decimal's next place once scaled: 12 gives 12.5 / 100 = 0.125. The steps to the next double
    // on either side, and the wider ones of 2 to the power of -30, must each round to their own
    // side.
    std::uniform_int_distribution<std::int64_t> whole(-2'000'000, 2'000'000);
    for (int i = 0; i < 3000; ++i) {
        const double half = (static_cast<double>(whole(random)) + 0.5) / (i % 2 == 0 ? 100 : 1000);
        for (const double near : {half, std::nextafter(half, -1e300), std::nextafter(half, 1e300),
                                  half * (1 + 0x1p-30), half * (1 - 0x1p-30)})
            values.push_back(near);
    }
    for (int i = 0; i < 20000; ++i) values.push_back(spread(random));
    // Scales by powers of two from -20 to 39, to reach sizes outside the plain spread.
    for (int i = 0; i < 2000; ++i) values.push_back(std::ldexp(spread(random), i % 60 - 20));
    for (const double value : values) {
        for (const int decimals : {0, 1, 2, 3, 6, 7}) {
            std::string fixed = "x";
            AppendFixed(fixed, value, decimals);
            // The longest text is that of the largest double with 7 decimals: 309 digits, a point,
            // the decimals, a sign, the "x" and the closing zero fit in 320 bytes.
            char printed[400];
            // The leading "x" is in both texts, so the comparison also shows that AppendFixed
            // keeps what the string held.
            std::snprintf(printed, sizeof printed, "x%.*f", decimals, value);
            ASSERT_EQ(fixed, printed) << value << " to " << decimals;
        }
    }
}

}  // namespace
}  // namespace bz::standins
