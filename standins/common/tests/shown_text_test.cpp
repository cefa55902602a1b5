// Text from outside as the programs' messages show it on a terminal.
#include "standins/common/shown_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace bz::standins {
namespace {

using namespace std::string_literals;

TEST(ShownText, ShowsEveryControlAndIllFormedByteAsAnEscapeAndTheRestAsItIs) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain: a,b \"c\" \\d", "plain: a,b \"c\" \\d"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a\0b"s, "a\\x00b"},
        {"\t\r\n\x07\x08\x7f", "\\t\\r\\n\\x07\\x08\\x7f"},
        {"\xC2\x9B"
         "2J \xC2\x85 \xC2\x80 \xC2\x9F",
         "\\u009b2J \\u0085 \\u0080 \\u009f"},
        {"\x9B"
         "2J",
         "\\x9b2J"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
        {"\xC3 \xE2\x82 \xFF \xC0\xAF", "\\xc3 \\xe2\\x82 \\xff \\xc0\\xaf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
    // Unlike ShownText, ShownMessage lets line feeds through, so a message may have several lines.
    EXPECT_EQ(ShownMessage("line 1 \x1b]0;title\x07\nline 2\n"),
              "line 1 \\x1b]0;title\\x07\nline 2\n");
}

TEST(ShownOutput, ShowsEachLineAsItEndsAndTheRestAtAFlush) {
    std::ostringstream target;
    {
        ShownOutput out(target);
        // The escape sequence and the "x" arrive in separate pieces but show up as one line once
        // the line feed is written.
        out << "zone_admin: es.csv:2:1: date \"\x1b[2J" << 'x' << "\" is wrong\n";
        EXPECT_EQ(target.str(), "zone_admin: es.csv:2:1: date \"\\x1b[2Jx\" is wrong\n");
        out << "no line end \x1b" << std::flush;
        EXPECT_EQ(target.str().substr(target.str().find('\n') + 1), "no line end \\x1b");
        // Neither a line end nor a flush follows, so only the end of the scope can bring this to
        // the target, which has to outlive the ShownOutput.
        out << "\xC2\x9B";
    }
    EXPECT_TRUE(target.str().ends_with("no line end \\x1b\\u009b")) << target.str();
}

}  // namespace
}  // namespace bz::standins
