#include "standins/common/command_line.h"

#include <gtest/gtest.h>

namespace bz::standins {
namespace {

TEST(CommandLineArgument, QuotesOnlyWhatTheRuntimeWouldSplitAndKeepsBackslashesAsTheyRead) {
    const struct {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\Brackmoor\\zones", "C:\\Brackmoor\\zones"},  // no quote follows: as they are
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\a folder\\", "\"C:\\a folder\\\\\""},  // doubled before the closing quote
        {"a\\\"b", "\"a\\\\\\\"b\""},                // one backslash, then a quote
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineArgument(c.arg), c.quoted) << c.arg;
}

}  // namespace
}  // namespace bz::standins
