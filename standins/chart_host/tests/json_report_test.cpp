#include "standins/chart_host/json_report.h"

#include <gtest/gtest.h>

namespace bz::chart_host {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("line\nend\x01"), "\"line\\u000aend\\u0001\"");
}

}  // namespace
}  // namespace bz::chart_host
