#include "standins/chart_host/outputs/json_report.h"

#include <gtest/gtest.h>

namespace bz::chart_host {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("line\nend\ttab\r"), "\"line\\u000aend\\u0009tab\\u000d\"");
    // Bytes that are no UTF-8, and other control characters, become U+FFFD.
    EXPECT_EQ(JsonString("caf\xE9 \x01 \xC3\xA9"), "\"caf\xEF\xBF\xBD \xEF\xBF\xBD \xC3\xA9\"");
}

}  // namespace
}  // namespace bz::chart_host
