// The one line reader of the stand-ins' text files.
#include "standins/common/text_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace bz::standins {
namespace {

// Collects the lines through the end of the text and checks on the way that they are numbered from
// 1 without gaps, empty lines included.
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
    // Only one carriage return goes: "b\r\r\n" keeps its first. The last line loses its own too,
    // though no newline follows it.
    EXPECT_EQ(Lines("a\r\n\nb\r\r\nc\r"), (std::vector<std::string>{"a", "", "b\r", "c"}));
    // The length is given because a view made from the literal alone would end at the zero byte.
    EXPECT_EQ(Lines(std::string_view("a\0b\n", 4)),
              std::vector<std::string>{std::string("a\0b", 3)});
}

TEST(LineReader, NumbersOnFromAGivenLineAndTellsWhereTheRestStarts) {
    const std::string_view text = "x\ny\nz";
    // 41 is the number of the first line read, not of the one before it, so the third line is 43.
    LineReader reader(text, 41);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.line_number(), 41);
    // The rest starts behind the newline of the line just read: "x\n" is 2 bytes.
    EXPECT_EQ(reader.rest(), text.data() + 2);
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "z");
    EXPECT_EQ(reader.line_number(), 43);
    EXPECT_FALSE(reader.Next(line));
}

TEST(TrimBlanks, TakesSpacesAndTabsFromBothEndsOnly) {
    EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
    // A carriage return is not a blank here, so it stays at both ends.
    EXPECT_EQ(TrimBlanks("\ra\r"), "\ra\r");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBF"
                                   "date"),
              "date");
    EXPECT_EQ(WithoutByteOrderMark("date"), "date");
}

// Each case: the input, the limit, then what ReadLine gives for the first line and the line.
TEST(ReadLine, TakesALineOfUpToTheLimitWithoutItsEndOrAByteOrderMark) {
    // The limit counts neither the mark nor the line end: "abc" behind a 3-byte mark fits a limit
    // of 3, and the 10 bytes of "12345678\r\n" fit 8. The ninth character makes a line too long,
    // whether a line end follows or not.
    struct Case {
        std::string input;
        std::size_t limit;
        LineRead read;
        std::string line;
    } cases[] = {
        {"", 8, LineRead::kEnd, ""},
        {"\n", 8, LineRead::kLine, ""},
        {"abc", 8, LineRead::kLine, "abc"},
        {"abc\r\nnext", 8, LineRead::kLine, "abc"},
        {"\xEF\xBB\xBF"
         "abc\n",
         3, LineRead::kLine, "abc"},
        {"\xEF\xBB\xBF\r\n", 3, LineRead::kLine, ""},
        {"12345678\r\n", 8, LineRead::kLine, "12345678"},
        {"12345678", 8, LineRead::kLine, "12345678"},
        {"123456789\n", 8, LineRead::kTooLong, ""},
        {"123456789", 8, LineRead::kTooLong, ""},
        {"\xEF\xBB\xBF"
         "123456789\n",
         8, LineRead::kTooLong, ""},
        {std::string(10, '\0') + "\n", 8, LineRead::kTooLong, ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        // Old content shows that the line is replaced, even by an empty one at the end of the
        // input. After kTooLong its content is left open, so it is not compared.
        std::string line = "old";
        EXPECT_EQ(ReadLine(in, c.limit, true, line), c.read) << c.input;
        if (c.read != LineRead::kTooLong) {
            EXPECT_EQ(line, c.line) << c.input;
        }
    }
}

TEST(ReadLine, ReadsNoMoreOfALongLineThanShowsItIsTooLongAndAMarkOnlyFirst) {
    std::istringstream in(std::string(100000, 'x') + "\n");
    std::string line;
    EXPECT_EQ(ReadLine(in, 1024, true, line), LineRead::kTooLong);
    // The 8 bytes above the limit leave room for a mark and a line end. Should the stream have
    // failed, tellg gives -1, which as an unsigned size is huge and fails this check as well.
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), 1024u + 8);

    std::istringstream two(
        "a\n\xEF\xBB\xBF"
        "b\n");
    ASSERT_EQ(ReadLine(two, 8, true, line), LineRead::kLine);
    // With false for the first line the three bytes of the mark are ordinary text and stay in the
    // line.
    ASSERT_EQ(ReadLine(two, 8, false, line), LineRead::kLine);
    EXPECT_EQ(line,
              "\xEF\xBB\xBF"
              "b");
    EXPECT_EQ(ReadLine(two, 8, false, line), LineRead::kEnd);
}

}  // namespace
}  // namespace bz::standins
