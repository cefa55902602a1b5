#include "standins/zone_reader/short_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "standins/common/number_text.h"

namespace bz::zone_reader {
namespace {

// Each text as a field before each byte that ends one: the short road gives ReadSimpleDecimal's
// stop and its very double (sign of zero included), or leaves the field to it.
TEST(ShortDecimal, ReadsWhatReadSimpleDecimalReadsOrLeavesItToIt) {
    const struct {
        const char* text;
        bool short_road;  // whether the short road reads it
    } cases[] = {
        {"0", true},
        {"-0", true},
        {"7", true},
        {"4999.75", true},
        {"-4999.05", true},
        {"0001.10", true},
        {"123456789", true},
        {"-12345.6789", true},
        {"1.23456789", true},
        {"1.2.3", true},        // stops after "1.2"
        {"12e5", true},         // stops at the 'e'
        {"12\xC3\xA9", true},   // stops at a byte beyond ASCII
        {"1234567890", false},  // ten digits
        {"12345.67890", false},
        {"4294967296", false},  // 2^32: the 32 bits wrap
        {"99999999999999999999", false},
        {"123456789012345", false},  // ReadSimpleDecimal's longest
        {".5", false},
        {"5.", false},
        {"-", false},
        {"--1", false},
        {"+1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        for (const char end : {',', '\n', '\r'}) {
            const std::string text = std::string(c.text) + end;
            const char* const begin = text.data();
            double expected = -1, got = -1;
            const char* const simple =
                standins::ReadSimpleDecimal(begin, begin + text.size(), expected);
            const char* const short_stop = ReadShortDecimal(begin, got);
            if (!c.short_road) {
                EXPECT_EQ(short_stop, nullptr) << c.text;
                continue;
            }
            ASSERT_NE(simple, nullptr) << c.text;
            EXPECT_EQ(short_stop, simple) << c.text;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
                << c.text;
            EXPECT_LE(got < 0 ? -got : got, kLargestShortDecimal) << c.text;
        }
    }
}

}  // namespace
}  // namespace bz::zone_reader
