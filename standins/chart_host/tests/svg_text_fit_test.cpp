/*
 * Checks the text measure and the two ways of fitting text by it: at size 10 a plain character
 * counts 6 and an East Asian one 10, and neither wrapping nor shortening may pass the width given.
 */
#include "standins/chart_host/outputs/svg_text_fit.h"

#include <gtest/gtest.h>

namespace bz::chart_host {
namespace {

TEST(TextWidth, CountsCharactersNotBytesAndEastAsianOnesFull) {
    EXPECT_DOUBLE_EQ(TextWidth("abc", 10), 18);
    EXPECT_DOUBLE_EQ(TextWidth("caf\xC3\xA9", 10), 24);               // é is one character
    EXPECT_DOUBLE_EQ(TextWidth("\xE6\x97\xA5\xE6\x9C\xAC", 10), 20);  // 日本
    EXPECT_DOUBLE_EQ(TextWidth("", 10), 0);
}

TEST(WrappedText, BreaksAtBlanksAndShortensAWordTooLongForALine) {
    const struct {
        const char* text;
        double width;  // at 10 pixels, 6 a character
        std::vector<std::string> lines;
    } cases[] = {
        {"fits as it is", 78, {"fits as it is"}},
        {"one, two, three", 60, {"one, two,", "three"}},
        {"a b c d e f", 18, {"a b", "c d", "e f"}},
        {"abcdefghijklmnop short", 60, {"abcdefghi\xE2\x80\xA6", "short"}},
        {"abcdefghij", 60, {"abcdefghij"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrappedText(c.text, 10, c.width), c.lines) << c.text;
    // The same cases again, held to the limit itself: a wrong expected line in the table would
    // pass the comparison above but fail here.
    for (const auto& c : cases) {
        for (const std::string& line : WrappedText(c.text, 10, c.width)) {
            EXPECT_LE(TextWidth(line, 10), c.width) << line;
        }
    }
}

TEST(ShortenedText, EndsWithAnEllipsisWithinTheWidthAndCutsOnlyBetweenCharacters) {
    EXPECT_EQ(ShortenedText("short", 10, 30), "short");
    // Four letters and the ellipsis are 5 x 6 = 30, just the width.
    EXPECT_EQ(ShortenedText("longer text", 10, 30), "long\xE2\x80\xA6");
    // Two full characters and the ellipsis take 26; a third would make 36.
    EXPECT_EQ(ShortenedText("\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC", 10, 30),
              "\xE6\x97\xA5\xE6\x9C\xAC\xE2\x80\xA6");
}

}  // namespace
}  // namespace bz::chart_host
