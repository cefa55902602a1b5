/*
 * Checks that ValidUtf8Text leaves well-formed text alone and puts U+FFFD in place of bad bytes
 * and of controls other than tab, line feed and carriage return. Two tables fix single cases; the
 * last test runs every pair of bytes through the function and judges the output with a separate
 * decoder.
 */
#include "standins/common/utf8_text.h"

#include <gtest/gtest.h>

namespace bz::standins {
namespace {

constexpr const char* kFFFD = "\xEF\xBF\xBD";

TEST(ValidUtf8Text, KeepsValidTextAsItIs) {
    // Several cases sit right beside something refused: ED 9F BF is U+D7FF, the last before the
    // surrogates, EE 80 80 is U+E000, the first after them, and F4 8F BF BF is U+10FFFF, the
    // highest of all.
    for (const char* text :
         {"", "plain ASCII <&>\"", "tab\tLF\nCR\r", "caf\xC3\xA9", "\xE2\x82\xAC 20",
          "\xF0\x9F\x93\x88 chart", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBD",
          "\xEF\xBF\xBD\xEF\xBF\xBC", "\xF4\x8F\xBF\xBF", "\x7F"}) {
        EXPECT_EQ(ValidUtf8Text(text), text) << text;
    }
}

TEST(ValidUtf8Text, ReplacesEachBadPartAndEveryOtherControlCharacter) {
    const std::string r = kFFFD;
    // A sequence that began well and was cut short gives one replacement, as E2 82 does. Where the
    // second byte can never follow the lead, as 80 after E0, each byte gives its own, so E0 80 AF
    // gives three.
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"caf\xE9", "caf" + r},               // Latin-1
        {"a\x80-", "a" + r + "-"},            // a continuation byte alone
        {"\xC0\xAF", r + r},                  // overlong, never a lead
        {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xF5\x80", r + r},                  // never a lead
        {"\xFF\xFE", r + r},
        {"\xE2\x82", r},                                   // cut short at the end
        {"\xE2\x82x", r + "x"},                            // cut short inside
        {"\xF0\x9F\x93\xE2\x82\xAC", r + "\xE2\x82\xAC"},  // cut short before a whole one
        {std::string("a\0b", 3), "a" + r + "b"},
        {"\x01\x1B[31m\x1F", r + r + "[31m" + r},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", r + r},  // U+FFFE, U+FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(ValidUtf8Text(c.bytes), c.text) << c.bytes;
}

TEST(ValidUtf8Text, GivesValidTextForEveryByteAndEveryPair) {
    // A decoder of its own, strict: every output must decode, with no control but tab/LF/CR.
    const auto valid = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size();) {
            const auto b = static_cast<unsigned char>(text[i]);
            // The length of the sequence as its first byte tells it; 0 stands for a byte that
            // cannot begin one, such as 80 or C0.
            std::size_t n = b < 0x80                 ? 1
                            : b >= 0xC2 && b <= 0xDF ? 2
                            : b >= 0xE0 && b <= 0xEF ? 3
                            : b >= 0xF0 && b <= 0xF4 ? 4
                                                     : 0;
            if (n == 0 || i + n > text.size()) return false;
            if (n == 1 && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
            // Takes the payload bits of the lead: for 3 bytes 0x7F >> 3 is 0x0F, the low four
            // bits.
            std::uint32_t cp = n == 1 ? b : b & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xC0) != 0x80) return false;
                cp = cp << 6 | (c & 0x3F);
            }
            // The smallest code point that needs n bytes, by n. E0 80 AF would decode to 0x2F,
            // below 0x800, and so is overlong.
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
                cp == 0xFFFF) {
                return false;
            }
            i += n;
        }
        return true;
    };
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // BF can continue a sequence, so a pair such as E2 82 becomes a whole character here,
            // while after other pairs it is a stray byte to replace.
            const std::string bytes{static_cast<char>(a), static_cast<char>(b), '\xBF'};
            ASSERT_TRUE(valid(ValidUtf8Text(bytes))) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace bz::standins
