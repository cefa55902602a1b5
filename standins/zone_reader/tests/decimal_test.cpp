// The fast road for decimals gives exactly what std::from_chars gives, or steps aside.
#include "standins/zone_reader/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace bz::zone_reader {
namespace {

// Compares the fast road with the standard one on `text` up to its end; returns whether the
// fast road took it.
bool MatchesFromChars(const std::string& text) {
    const char* end = text.data() + text.size();
    double fast = 0, standard = 0;
    const char* fast_stop = ReadSimpleDecimal(text.data(), end, fast);
    if (fast_stop == nullptr) return false;
    const auto [standard_stop, ec] =
        std::from_chars(text.data(), end, standard, std::chars_format::fixed);
    EXPECT_EQ(ec, std::errc{}) << text;
    EXPECT_EQ(fast_stop, standard_stop) << text;
    EXPECT_EQ(std::memcmp(&fast, &standard, sizeof fast), 0)
        << text << ": " << fast << " against " << standard;
    return true;
}

TEST(ReadSimpleDecimal, TakesPlainDecimalsAndAgreesWithFromChars) {
    for (const char* text :
         {"4712.25", "0.1", "-0", "-0.0", "00012.50", "123456789012345", "0.00000000000001",
          "1.7976931348623", "9.99999999999999", "5,", "4712.25\r", "7 ", "-3.5x", "0.3"}) {
        EXPECT_TRUE(MatchesFromChars(text)) << text;
    }
}

TEST(ReadSimpleDecimal, StepsAsideForWhatItCannotReadExactly) {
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
    std::mt19937_64 random(20261222);
    int taken = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int integer_digits = 1 + static_cast<int>(random() % 9);
        const int fraction_digits = static_cast<int>(random() % 9);
        for (int d = 0; d < integer_digits; ++d) text += static_cast<char>('0' + random() % 10);
        if (fraction_digits > 0) text += '.';
        for (int d = 0; d < fraction_digits; ++d) text += static_cast<char>('0' + random() % 10);
        text += ",\n"[random() % 2];
        if (MatchesFromChars(text)) ++taken;
        if (::testing::Test::HasFailure()) break;
    }
    // Nearly all of them have 15 digits or fewer.
    EXPECT_GT(taken, 150000);
}

}  // namespace
}  // namespace bz::zone_reader
