// The one line reader of the stand-ins' text files.
#include "standins/common/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bz::standins {
namespace {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    LineReader reader(text);
    for (std::string_view line; reader.Next(line);) {
        lines.emplace_back(line);
        EXPECT_EQ(reader.line_number(), static_cast<std::int64_t>(lines.size()));
    }
    return lines;
}

TEST(LineReader, SplitsAtNewlinesAndDropsOneCarriageReturnBeforeThem) {
    EXPECT_EQ(Lines(""), std::vector<std::string>{});
    EXPECT_EQ(Lines("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(Lines("a\n"), std::vector<std::string>{"a"});
    EXPECT_EQ(Lines("a\r\n\nb\r\r\nc\r"), (std::vector<std::string>{"a", "", "b\r", "c"}));
    EXPECT_EQ(Lines(std::string_view("a\0b\n", 4)),
              std::vector<std::string>{std::string("a\0b", 3)});
}

TEST(LineReader, NumbersOnFromAGivenLineAndTellsWhereTheRestStarts) {
    const std::string_view text = "x\ny\nz";
    LineReader reader(text, 41);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.line_number(), 41);
    EXPECT_EQ(reader.rest(), text.data() + 2);
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "z");
    EXPECT_EQ(reader.line_number(), 43);
    EXPECT_FALSE(reader.Next(line));
}

TEST(TrimBlanks, TakesSpacesAndTabsFromBothEndsOnly) {
    EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
    EXPECT_EQ(TrimBlanks("\ra\r"), "\ra\r");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBF"
                                   "date"),
              "date");
    EXPECT_EQ(WithoutByteOrderMark("date"), "date");
}

}  // namespace
}  // namespace bz::standins
