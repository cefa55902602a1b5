/*
 * Checks how text is escaped for JSON, and that a report built from a session holds each study
 * input under its field name with the right kind of number.
 */
#include "standins/chart_host/outputs/json_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "standins/chart_host/inputs/input_names.h"
#include "standins/chart_host/run/chart_session.h"

namespace bz::chart_host {
namespace {

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString("line\nend\ttab\r"), "\"line\\u000aend\\u0009tab\\u000d\"");
    // Bytes that are no UTF-8, and other control characters, become U+FFFD.
    EXPECT_EQ(JsonString("caf\xE9 \x01 \xC3\xA9"), "\"caf\xEF\xBF\xBD \xEF\xBF\xBD \xC3\xA9\"");
}

// Each of the study's inputs in the instance's entry, under its name, read as its type reads.
TEST(DrawingReportJson, HoldsEachInputUnderItsNameByItsType) {
    ChartSession session(nullptr);
    Chart& chart = session.AddChart("a.csv", Bars{});
    StudyInstance& instance = session.AddInstance(chart);
    std::vector<nlohmann::json> expected;
    for (std::int32_t i = 0; i < study::kInputCount; ++i) {
        host::StudyInput& input = instance.inputs[static_cast<std::size_t>(i)];
        if (study::kInputs[static_cast<std::size_t>(i)].value_type == host::kValueTypeReal) {
            // Each input gets a value of its own, so two swapped fields would show. Quarters are
            // exact in a float, so the parsed number can be compared for equality.
            host::SetInputReal(input, host::kValueTypeReal, 0.25f - static_cast<float>(i));
            expected.emplace_back(0.25 - i);
        } else {
            host::SetInputInteger(input, host::kValueTypeColor, 0x123456 + i);
            expected.emplace_back(0x123456 + i);
        }
    }
    const nlohmann::json report = nlohmann::json::parse(DrawingReportJson({"Z", 1, "S"}, session));
    const nlohmann::json& entry = report["charts"][0]["instances"][0];
    for (std::int32_t i = 0; i < study::kInputCount; ++i) {
        const std::string field = InputFieldName(static_cast<study::InputIndex>(i));
        // Must stop the test if the field is missing, because reading an absent key of a const
        // JSON object is undefined.
        ASSERT_TRUE(entry.contains(field)) << field << " in " << entry.dump();
        EXPECT_EQ(entry[field], expected[static_cast<std::size_t>(i)]) << field;
    }
    // Fixed names and numbers, independent of InputFieldName: colour is input 0 and keeps
    // 0x123456, adjustment is input 1 and holds 0.25 - 1 = -0.75.
    EXPECT_EQ(entry["color"], 0x123456);
    EXPECT_EQ(entry["adjustment"], -0.75);
}

}  // namespace
}  // namespace bz::chart_host
