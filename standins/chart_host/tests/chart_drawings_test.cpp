/*
 * Checks how a chart keeps the drawings that study instances ask for. Each test builds a valid
 * request with one helper, alters what it needs, and then either adds it to a chart or reads it
 * straight into a record. An empty string from the chart means the request was accepted, and other
 * text is the refusal. Kept drawings are looked up by number, and these numbers are shared by all
 * instances and by foreign drawings on the same chart.
 */
#include "standins/chart_host/run/chart_drawings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bz::chart_host {
namespace {

// The reset has to come first: it supplies what is not set here, such as the record size and
// version that the chart checks, and would overwrite fields set before it.
host::DrawingRequest Zone(std::int32_t chart, std::int32_t number) {
    host::DrawingRequest request;
    host::ResetDrawingRequest(request);
    request.ChartNumber = chart;
    request.DrawingNumber = number;
    request.FirstPrice = 100.25f;
    request.SecondPrice = 98.75f;
    request.FirstDateTime = 45355;
    request.SecondDateTime = 45356;
    request.FirstColor = request.SecondColor = 255;
    request.Host40 = 0;
    request.Host284 = 12;
    request.Host288 = 1;
    return request;
}

TEST(ChartDrawings, KeepsACopyOfEachDrawingByNumber) {
    ChartDrawings chart(3);
    host::DrawingRequest request = Zone(3, 2);
    EXPECT_EQ(chart.Add(request, 7), "");
    request.DrawingNumber = 5;  // the study's record is its own again once AddDrawing returns
    EXPECT_TRUE(chart.Exists(2));
    EXPECT_FALSE(chart.Exists(5));
    ASSERT_EQ(chart.drawings().size(), 1u);
    const ChartDrawing& kept = chart.drawings()[0];
    EXPECT_EQ(kept.owner, 7);
    EXPECT_EQ(kept.record.drawing_number, 2);
    EXPECT_EQ(kept.record.chart_number, 3);
    EXPECT_EQ(kept.record.first_price, 100.25f);
    EXPECT_EQ(kept.record.second_price, 98.75f);
    EXPECT_EQ(kept.record.first_date_time, 45355);
    EXPECT_EQ(kept.record.second_date_time, 45356);
    EXPECT_EQ(kept.record.record_size, 1016);  // in the 32-bit layout, on every build
    EXPECT_EQ(kept.record.record_version, 1764);
    // Pairs of byte position and value. The 3 at 292 is not set by the helper, so it comes from
    // the reset.
    const std::vector<std::pair<int, std::int32_t>> integers = {
        {8, 0}, {40, 0}, {284, 12}, {288, 1}, {292, 3}};
    EXPECT_EQ(kept.record.Integers(), integers);
    EXPECT_EQ(kept.record.extras, nullptr);  // nothing else to keep
}

TEST(ChartDrawings, RefusesWhatItCannotTakeAndStaysAsItWas) {
    const struct {
        const char* what;
        void (*spoil)(host::DrawingRequest&);
        const char* refusal;
    } cases[] = {
        {"short record", [](host::DrawingRequest& r) { r.RecordSize = 12; },
         "RecordSize 12 is not the record's size"},
        {"long record", [](host::DrawingRequest& r) { r.RecordSize += 4; }, "RecordSize"},
        {"other version", [](host::DrawingRequest& r) { r.RecordVersion = 1763; },
         "RecordVersion 1763 is not 1764"},
        {"other chart", [](host::DrawingRequest& r) { r.ChartNumber = 4; },
         "ChartNumber 4 is not this chart"},
        {"number of a foreign drawing", [](host::DrawingRequest& r) { r.DrawingNumber = 9; },
         "drawing number 9 is in use"},
        {"number of a study's drawing", [](host::DrawingRequest& r) { r.DrawingNumber = 2; },
         "drawing number 2 is in use"},
    };
    // Each case spoils one field of a request that would otherwise be accepted, on a fresh chart
    // where 9 is foreign and 2 belongs to a study.
    for (const auto& c : cases) {
        ChartDrawings chart(3);
        ASSERT_TRUE(chart.AddForeign(9));
        ASSERT_EQ(chart.Add(Zone(3, 2), 1), "");
        host::DrawingRequest request = Zone(3, 10);
        c.spoil(request);
        // Searching back from position 0 matches only a prefix, so a case may give just the start
        // of its message. An accepted request returns an empty string and fails here.
        EXPECT_EQ(chart.Add(request, 1).rfind(c.refusal, 0), 0u) << c.what;
        // The two are the foreign drawing and the study's own, so a refusal has added nothing.
        EXPECT_EQ(chart.drawings().size(), 2u) << c.what;
        EXPECT_FALSE(chart.Exists(10)) << c.what;
    }
}

TEST(ChartDrawings, DropsOneInstancesDrawingsAndFreesTheirNumbers) {
    ChartDrawings chart(1);
    ASSERT_TRUE(chart.AddForeign(3));
    EXPECT_FALSE(chart.AddForeign(3));
    ASSERT_EQ(chart.Add(Zone(1, 2), 1), "");
    ASSERT_EQ(chart.Add(Zone(1, 4), 2), "");
    ASSERT_EQ(chart.Add(Zone(1, 5), 1), "");
    EXPECT_EQ(chart.CountOwnedByStudies(), 3u);

    // Instance 1 owns 2 and 5; number 4 of instance 2 and foreign 3 stay, so the count falls from
    // 3 to 1.
    chart.DropDrawingsOf(1);
    EXPECT_FALSE(chart.Exists(2));
    EXPECT_FALSE(chart.Exists(5));
    EXPECT_TRUE(chart.Exists(3));
    EXPECT_TRUE(chart.Exists(4));
    EXPECT_EQ(chart.CountOwnedByStudies(), 1u);
    EXPECT_EQ(chart.Add(Zone(1, 5), 1), "");  // a dropped number can be taken again
    EXPECT_EQ(chart.Add(Zone(1, 4), 1), "drawing number 4 is in use");
}

TEST(ReadDrawingRequest, ReportsOtherHostWordsTheStudyChangedByTheirBytePosition) {
    host::DrawingRequest request = Zone(1, 2);
    const std::int32_t at_228 = 77, at_404 = -5;
    // Four bytes into the block at 224 is position 228, which the expected list names.
    std::memcpy(request.Host224 + 4, &at_228, 4);
    std::memcpy(request.Host404, &at_404, 4);
    request.Host8 = 6;
    const DrawingRecord record = ReadDrawingRequest(request);
    const std::vector<std::pair<int, std::int32_t>> integers = {
        {8, 6}, {40, 0}, {228, 77}, {284, 12}, {288, 1}, {292, 3}, {404, -5}};
    EXPECT_EQ(record.Integers(), integers);
}

TEST(ReadDrawingRequest, CopiesTheTextsTheRequestOwns) {
    host::DrawingRequest request = Zone(1, 2);
    host::AssignHostString(request.SecondText, "zone 1");
    const DrawingRecord record = ReadDrawingRequest(request);
    host::DestroyDrawingRequest(request);  // the copy outlives the request
    EXPECT_EQ(record.first_text(), "");
    EXPECT_EQ(record.second_text(), "zone 1");
}

}  // namespace
}  // namespace bz::chart_host
