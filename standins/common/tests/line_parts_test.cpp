#include "standins/common/line_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace bz::standins {
namespace {

TEST(CountLines, CountsEachLineEndAndALastLineWithoutOne) {
    const struct {
        std::string text;
        std::size_t lines;
    } cases[] = {
        {"", 0},
        {"\n", 1},
        {"a", 1},
        {"a\nb", 2},
        {"a\nb\n", 2},
        {"\n\n\r\n", 3},
        {std::string(1000, 'x') + "\n" + std::string(5, 'y'), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(CountLines(c.text), c.lines) << c.text;
}

// Every part starts at a line's start (or at the text's end), the parts cover the text in order,
// and the lines before each part are those counted in the text up to it; on a pool as on the
// caller's thread alone.
TEST(LineParts, CutsAtLineStartsAndCountsTheLinesBeforeEachPart) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += std::string(static_cast<std::size_t>(i % 13), 'r') + "\n";
    WorkerPool pool(3);
    for (const std::string& text :
         {many, many + "last", std::string("one line"), std::string(), std::string("\n\n")}) {
        for (const std::size_t parts : {1, 2, 7, 500}) {
            for (WorkerPool* on : {static_cast<WorkerPool*>(nullptr), &pool}) {
                SCOPED_TRACE(std::to_string(text.size()) + " bytes in " + std::to_string(parts) +
                             " parts" + (on ? " on a pool" : ""));
                LineParts cut;
                cut.Cut(text, parts);
                cut.Count(on);
                ASSERT_EQ(cut.parts(), parts);
                EXPECT_EQ(cut.starts.front(), text.data());
                EXPECT_EQ(cut.starts.back(), text.data() + text.size());
                for (std::size_t c = 0; c < parts; ++c) {
                    const char* start = cut.starts[c];
                    ASSERT_LE(start, cut.starts[c + 1]);
                    const auto before = std::string_view(text.data(), start - text.data());
                    EXPECT_TRUE(before.empty() || before.size() == text.size() ||
                                before.back() == '\n')
                        << "part " << c;
                    EXPECT_EQ(cut.lines_before[c], CountLines(before)) << "part " << c;
                }
                EXPECT_EQ(cut.lines(), CountLines(text));
            }
        }
    }
}

}  // namespace
}  // namespace bz::standins
