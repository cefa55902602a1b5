/*
 * Calls the study's export bar by bar with a scripted reader and a recording chart, and checks
 * which zones become drawings and with what days, prices, numbers and bytes. Reader, chart and
 * platform write to one log, so the order of calls across them can be compared as text. The
 * reader's counts have to be set before Calculate(0), because that call opens the zone set and
 * reads them. Calling bar 0 again closes the set and opens a new one, which lets a test run
 * several cases on one fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "host/drawing_request.h"
#include "study/tests/study_harness.h"
#include "testkit/allocation_counter.h"

namespace bz::study {
namespace {

using testing::ElementsAre;

class ZoneDrawing : public StudyTest {
  protected:
    // The scripted open returns 7, the handle that comes first in the expected reader calls. The
    // single bar at 10.75 makes day 10 the one to draw unless a test sets other bars.
    ZoneDrawing() {
        reader.open_results = {7};
        SetBars({10.75});
    }

    // Opens at bar 0 and returns the log position after the open.
    std::size_t OpenAtFirstBar() {
        Calculate(0);
        return platform.log.size();
    }

    // Keeps the reader's and the chart's entries and drops the rest, such as heap calls. Comparing
    // rfind(prefix, 0) with 0 tests for a prefix, as the search may match at position 0 only.
    std::vector<std::string> DrawingCalls(std::size_t from) const {
        std::vector<std::string> calls;
        for (const auto& call : LogFrom(from)) {
            if (call.rfind("QLX", 0) == 0 || call.rfind("Drawing", 0) == 0 ||
                call.rfind("Add", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }
};

TEST_F(ZoneDrawing, DrawsTheZonesOfTheBarsDayOverTheWholeDayInCallOrder) {
    reader.date_count = 3;
    reader.zone_count = 2;
    reader.dates = {9.0, 10.0, 11.0};
    Calculate(0);

    // Only date index 1 falls on day 10, so prices are read for that index alone, yet the date at
    // index 2 is still asked for: a match doesn't end the scan. The numbers are 2 and 3 because
    // the fixture starts the last number at 1, and each is looked up on the chart before it is
    // used.
    EXPECT_THAT(
        DrawingCalls(8),
        ElementsAre("QLXNewSlash(ann/secret/zones)", "QLXDateCount(7)", "QLXZoneCount(7)",
                    "QLXDate(7,0)", "QLXDate(7,1)", "QLXZoneTop(7,1,0)", "QLXZoneBot(7,1,0)",
                    "DrawingExists(1,2)", "AddDrawing(1,2)", "QLXZoneTop(7,1,1)",
                    "QLXZoneBot(7,1,1)", "DrawingExists(1,3)", "AddDrawing(1,3)", "QLXDate(7,2)"));
    ASSERT_EQ(chart.drawings.size(), 2u);
    for (const auto& drawing : chart.drawings) {
        EXPECT_EQ(drawing.request.FirstDateTime, 10.0);
        EXPECT_EQ(drawing.request.SecondDateTime, 11.0);
    }
    EXPECT_EQ(chart.drawings[0].request.FirstPrice, 110.0f);
    EXPECT_EQ(chart.drawings[0].request.SecondPrice, 109.0f);
    EXPECT_EQ(chart.drawings[1].request.FirstPrice, 111.0f);
}

TEST_F(ZoneDrawing, ReaderDatesMatchTheirNearestDay) {
    // The bar counts for the day it lies in, rounded down: -0.1 is day -1. The reader's date goes
    // to the nearest day, halves away from zero: 10.5 is day 11 and -0.5 is day -1. The rows near
    // 40000 fit a date narrowed to a 32-bit float first. Floats there are 1/256 apart, so
    // 40000.499 becomes 40000.5 and lands on 40001, while 40000.49 becomes about 40000.488 and
    // stays on 40000.
    const struct {
        double bar;
        double date;
        bool matches;
    } cases[] = {
        {10.75, 10.5, false},        {11.0, 10.5, true},         {10.2, 10.49, true},
        {-0.9, -0.5, true},          {0.1, -0.4, true},          {-0.1, -0.4, false},
        {40000.0, 40000.499, false}, {40001.5, 40000.499, true}, {40000.9, 40000.49, true},
    };
    for (const auto& c : cases) {
        // The chart keeps the drawings of earlier rounds, so they are cleared to let the size
        // count this case alone.
        chart.drawings.clear();
        reader.date_count = 1;
        reader.zone_count = 1;
        reader.dates = {c.date};
        SetBars({c.bar});
        Calculate(0);
        EXPECT_EQ(chart.drawings.size(), c.matches ? 1u : 0u) << c.bar << " " << c.date;
    }
}

TEST_F(ZoneDrawing, EveryMatchingDateIndexIsDrawnInIndexOrder) {
    reader.date_count = 4;
    reader.zone_count = 2;
    // 10.2 and 9.6 both round to day 10 and 9.0 doesn't, so indexes 0, 1 and 3 match. Two zones
    // each make six drawings; the dates need be neither sorted nor distinct.
    reader.dates = {10.0, 10.2, 9.0, 9.6};
    OpenAtFirstBar();

    std::vector<std::string> zone_calls;
    for (const auto& call : platform.log) {
        if (call.rfind("QLXZoneTop", 0) == 0) zone_calls.push_back(call);
    }
    EXPECT_THAT(zone_calls,
                ElementsAre("QLXZoneTop(7,0,0)", "QLXZoneTop(7,0,1)", "QLXZoneTop(7,1,0)",
                            "QLXZoneTop(7,1,1)", "QLXZoneTop(7,3,0)", "QLXZoneTop(7,3,1)"));
    EXPECT_EQ(chart.drawings.size(), 6u);
}

TEST_F(ZoneDrawing, PricesAreShiftedByTheAdjustmentAndKeepTheirOrder) {
    const struct {
        double top, bottom;
        float adjustment;
        float first, second;
    } cases[] = {
        {100.0, 98.5, 0.25f, 100.25f, 98.75f},
        {100.0, 98.5, -0.5f, 99.5f, 98.0f},
        {98.5, 100.0, 0.25f, 98.75f, 100.25f},  // a top below its bottom stays so
        {1.0 / 3.0, 0.1, 0.0f, static_cast<float>(1.0 / 3.0), 0.1f},
        // The adjustment is widened exactly, then added in 64-bit reals.
        {0.1, 0.2, 0.1f, static_cast<float>(0.1 + double{0.1f}),
         static_cast<float>(0.2 + double{0.1f})},
    };
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {10.0};
    for (const auto& c : cases) {
        chart.drawings.clear();
        // Both lambdas hold the loop's `c` by reference, so they are valid for this round only.
        // The next round replaces them before the reader is called again.
        reader.top = [&](std::int32_t, std::int32_t) { return c.top; };
        reader.bottom = [&](std::int32_t, std::int32_t) { return c.bottom; };
        host::SetInputReal(host.inputs[1], host::kValueTypeReal, c.adjustment);
        Calculate(0);
        ASSERT_EQ(chart.drawings.size(), 1u);
        EXPECT_EQ(chart.drawings[0].request.FirstPrice, c.first) << c.top;
        EXPECT_EQ(chart.drawings[0].request.SecondPrice, c.second) << c.bottom;
    }
}

TEST_F(ZoneDrawing, NoDatesOrNoZonesDrawNothing) {
    // All three dates match here, so the missing prices come from the zone count alone. The dates
    // are still asked for, one by one.
    reader.date_count = 3;
    reader.zone_count = 0;
    reader.dates = {10.0, 10.0, 10.0};
    Calculate(0);
    EXPECT_THAT(DrawingCalls(8),
                ElementsAre("QLXNewSlash(ann/secret/zones)", "QLXDateCount(7)", "QLXZoneCount(7)",
                            "QLXDate(7,0)", "QLXDate(7,1)", "QLXDate(7,2)"));

    // With no dates, or a negative count, the study doesn't ask for a single date, even though
    // five zones are reported. Each round starts with QLXDel(7), as calling bar 0 again closes the
    // set of the call before.
    for (std::int32_t count : {0, -1}) {
        reader.date_count = count;
        reader.zone_count = 5;
        const std::size_t from = platform.log.size();
        Calculate(0);
        EXPECT_THAT(DrawingCalls(from), ElementsAre("QLXDel(7)", "QLXNewSlash(ann/secret/zones)",
                                                    "QLXDateCount(7)", "QLXZoneCount(7)"));
    }
    EXPECT_TRUE(chart.drawings.empty());
}

// The last number is shared by the charts while the lookup is made per chart. Chart 1 has 2 and 3
// in use and gets 4; chart 2 goes on at 5, which it has in use, and gets 6; chart 1 then gets 7,
// although 5 was never taken there.
TEST_F(ZoneDrawing, DrawingNumbersSkipNumbersInUseAndRiseAcrossCharts) {
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {10.0};
    chart.in_use[1] = {2, 3};
    chart.in_use[2] = {5};  // chart 2 is asked about itself only
    Calculate(0);
    EXPECT_EQ(LastDrawingNumber(), 4);

    host_runtime::HostRecord other;
    chart.Attach(other.sc);
    other.SetBarTimes(bars);
    other.sc.ChartNumber = 2;
    other.inputs[0] = host.inputs[0];
    other.inputs[1] = host.inputs[1];
    // Copying an input copies its Name with the pointers in it. The fresh empty texts keep `other`
    // from referring to buffers that belong to `host`.
    other.inputs[0].Name = other.inputs[1].Name = host_runtime::EmptyHostString(other.empty_text);
    scsf_BrackmoorZones(&other.sc);
    Calculate(0);

    std::vector<std::string> numbering;
    for (const auto& call : platform.log) {
        if (call.rfind("Drawing", 0) == 0 || call.rfind("Add", 0) == 0) numbering.push_back(call);
    }
    EXPECT_THAT(numbering,
                ElementsAre("DrawingExists(1,2)", "DrawingExists(1,3)", "DrawingExists(1,4)",
                            "AddDrawing(1,4)", "DrawingExists(2,5)", "DrawingExists(2,6)",
                            "AddDrawing(2,6)", "DrawingExists(1,7)", "AddDrawing(1,7)"));
}

TEST_F(ZoneDrawing, TwoPassesOverTheSameDayStartAddTheZonesTwiceUnderNewNumbers) {
    reader.date_count = 1;
    reader.zone_count = 2;
    reader.dates = {10.0};
    // Bar 0 opens the set on day 9 and draws nothing. Bar 1 is the first of day 10, and each call
    // for it draws both zones, whether or not the day was drawn before: two calls make four
    // drawings, numbered 2 to 5.
    SetBars({9.5, 10.25});
    Calculate(0);
    Calculate(1);
    Calculate(1);

    ASSERT_EQ(chart.drawings.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chart.drawings[i].request.DrawingNumber, static_cast<std::int32_t>(i) + 2);
        EXPECT_EQ(chart.drawings[i].request.FirstDateTime, 10.0);
    }
}

TEST_F(ZoneDrawing, TheNumberSearchGoesOnFromOnePastTheHighestNumber) {
    reader.date_count = 1;
    reader.zone_count = 2;
    reader.dates = {10.0};
    // The next number is the highest a 32-bit integer holds, and it is in use. Adding one more
    // would overflow, so the search continues at 1, also in use, and settles on 2. The second zone
    // then gets 3.
    LastDrawingNumber() = std::numeric_limits<std::int32_t>::max() - 1;
    chart.in_use[1] = {std::numeric_limits<std::int32_t>::max(), 1};
    Calculate(0);

    ASSERT_EQ(chart.drawings.size(), 2u);
    EXPECT_EQ(chart.drawings[0].request.DrawingNumber, 2);
    EXPECT_EQ(chart.drawings[1].request.DrawingNumber, 3);
}

// The fields the study sets, at their byte positions, and the host's default in every other byte.
TEST_F(ZoneDrawing, TheRequestHandedToTheHostHoldsExactlyTheseBytes) {
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {46378.0};
    reader.top = [](std::int32_t, std::int32_t) { return 4100.5; };
    reader.bottom = [](std::int32_t, std::int32_t) { return 4090.25; };
    host.sc.ChartNumber = 3;
    host::SetInputInteger(host.inputs[0], host::kValueTypeColor, 0x00C08040);
    host::SetInputReal(host.inputs[1], host::kValueTypeReal, 0.25f);
    SetBars({46378.4});
    Calculate(0);
    ASSERT_EQ(chart.drawings.size(), 1u);
    const std::vector<unsigned char>& bytes = chart.drawings[0].bytes;

    // The expected bytes start as a full default request, and only the fields the study sets are
    // written over them. A change to any other byte therefore fails the comparison as well.
    host::DrawingRequest defaults;
    host::ResetDrawingRequest(defaults);
    std::vector<unsigned char> expected(sizeof defaults);
    std::memcpy(expected.data(), &defaults, sizeof defaults);
    // Copies as many bytes as the value's own type has, so each value must be given in its field's
    // exact type: a double passed for a float field would overwrite the four bytes after it.
    const auto put = [&](std::size_t position, auto value) {
        std::memcpy(expected.data() + position, &value, sizeof value);
    };
    put(offsetof(host::DrawingRequest, ChartNumber), std::int32_t{3});
    put(offsetof(host::DrawingRequest, DrawingNumber), std::int32_t{2});
    // 4100.5 and 4090.25 from the reader, each raised by the adjustment of 0.25. The bar at
    // 46378.4 gives the day from 46378 to 46379.
    put(offsetof(host::DrawingRequest, FirstPrice), 4100.75f);
    put(offsetof(host::DrawingRequest, SecondPrice), 4090.5f);
    put(offsetof(host::DrawingRequest, Host40), std::int32_t{0});
    put(offsetof(host::DrawingRequest, FirstColor), std::uint32_t{0x00C08040});
    put(offsetof(host::DrawingRequest, FirstDateTime), 46378.0);
    put(offsetof(host::DrawingRequest, SecondDateTime), 46379.0);
    put(offsetof(host::DrawingRequest, Host284), std::int32_t{12});
    put(offsetof(host::DrawingRequest, Host288), std::int32_t{1});
    put(offsetof(host::DrawingRequest, Host292), std::int32_t{3});
    put(offsetof(host::DrawingRequest, SecondColor), std::uint32_t{0x00C08040});
    EXPECT_EQ(bytes, expected);

    // Reads through memcpy because the bytes are a plain array, with no std::uint32_t object there
    // to refer to.
    const auto word = [&](std::size_t position) {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + position, sizeof value);
        return value;
    };
    EXPECT_EQ(word(offsetof(host::DrawingRequest, RecordSize)), sizeof(host::DrawingRequest));
    EXPECT_EQ(word(offsetof(host::DrawingRequest, RecordVersion)), 1764u);
    EXPECT_EQ(chart.drawings[0].request.FirstText.OwnsText, 0);
    EXPECT_EQ(chart.drawings[0].request.SecondText.OwnsText, 0);
#if defined(_WIN32) && !defined(_WIN64)
    // The host's own byte positions, in the 32-bit library.
    ASSERT_EQ(bytes.size(), 1016u);
    EXPECT_EQ(word(0), 1016u);
    EXPECT_EQ(word(4), 3u);
    EXPECT_EQ(word(12), 2u);
    // `word` returns raw bits, so the expected float is turned into its bit pattern, not converted
    // to an integer.
    EXPECT_EQ(word(32), std::bit_cast<std::uint32_t>(4100.75f));
    EXPECT_EQ(word(36), std::bit_cast<std::uint32_t>(4090.5f));
    EXPECT_EQ(word(40), 0u);
    EXPECT_EQ(word(44), 0x00C08040u);
    double first = 0, second = 0;
    std::memcpy(&first, bytes.data() + 192, 8);
    std::memcpy(&second, bytes.data() + 200, 8);
    EXPECT_EQ(first, 46378.0);
    EXPECT_EQ(second, 46379.0);
    EXPECT_EQ(word(284), 12u);
    EXPECT_EQ(word(288), 1u);
    EXPECT_EQ(word(292), 3u);
    EXPECT_EQ(word(296), 1764u);
    EXPECT_EQ(word(400), 0x00C08040u);
    EXPECT_EQ(word(8), 0u) << "a field the study leaves at the host's default";
    EXPECT_EQ(word(212), 0u) << "the text at 208 owns nothing";
    EXPECT_EQ(word(312), 0u) << "the text at 308 owns nothing";
#endif
}

TEST_F(ZoneDrawing, TheHostDefaultsOfTheRequest) {
    host::DrawingRequest request;
    // Fills the request with a pattern no default consists of, so that a field the reset leaves
    // untouched shows up below.
    std::memset(&request, 0xAB, sizeof request);
    host::ResetDrawingRequest(request);
    EXPECT_EQ(request.RecordSize, static_cast<std::int32_t>(sizeof request));
    EXPECT_EQ(request.ChartNumber, 0);
    EXPECT_EQ(request.DrawingNumber, -1);
    // The bit pattern of FLT_MIN, the smallest positive normal float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(request.FirstPrice), 0x00800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(request.SecondPrice), 0x00800000u);
    EXPECT_EQ(request.Host40, -1);
    EXPECT_EQ(request.FirstColor, 0xFF000000u);
    EXPECT_EQ(request.FirstDateTime, 0.0);
    EXPECT_EQ(request.SecondDateTime, 0.0);
    EXPECT_STREQ(host::HostStringText(request.FirstText), "");
    // An empty text is not null: it points at the request's own EmptyText, which is not to be
    // freed.
    EXPECT_EQ(request.FirstText.Text, request.FirstText.EmptyText);
    EXPECT_EQ(request.FirstText.OwnsText, 0);
    EXPECT_EQ(request.Host284, 0);
    EXPECT_EQ(request.Host288, -1);
    EXPECT_EQ(request.Host292, 3);
    EXPECT_EQ(request.RecordVersion, 1764);
    EXPECT_EQ(request.SecondText.OwnsText, 0);
    EXPECT_EQ(request.SecondColor, 0xFF000000u);
    EXPECT_EQ(request.Host8, 0);
    EXPECT_EQ(request.Host404[611], 0);
}

TEST_F(ZoneDrawing, TextAHostLeftInTheRequestIsReleasedSecondFieldFirst) {
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {10.0};
    // Plays a host that stores its own texts in the request while adding the drawing. The study
    // then has to release them, or each drawing would leak two blocks.
    chart.on_add = [](host::DrawingRequest& request) {
        host::AssignHostString(request.FirstText, "first");
        host::AssignHostString(request.SecondText, "second");
    };
    OpenAtFirstBar();

    // The allocations are 6 and 7 bytes, "first" and "second" with their terminators. The input
    // text's own allocation is missing because SetText clears the log after it.
    std::vector<std::string> heap_calls;
    for (const auto& call : platform.log) {
        if (call.rfind("Heap", 0) == 0) heap_calls.push_back(call);
    }
    // Block #1 is the text input's; the host's two texts are #2 (byte 208) and #3 (byte 308).
    EXPECT_THAT(heap_calls, ElementsAre("HeapAlloc(6,zero)", "HeapAlloc(7,zero)", "HeapFree(#3)",
                                        "HeapFree(#2)"));
    EXPECT_EQ(platform.LiveBlocks(), 1u);
}

TEST_F(ZoneDrawing, TheDrawingPathAllocatesNothing) {
    reader.date_count = 50;
    reader.zone_count = 10;
    reader.dates.assign(50, 10.0);
    SetBars({9.5, 10.25, 10.5, 11.0});
    Calculate(0);  // the open, before the counting starts
    // Recording a call builds strings and grows the log, which would itself count as allocations.
    reader.log_calls = false;
    chart.log_calls = false;
    platform.log.clear();

    // Two heaps are watched: this counter sees the global operator new, and HeapCalls sees the
    // platform's heap functions.
    const std::size_t allocations = testkit::AllocationCount();
    Calculate(1);
    Calculate(2);
    Calculate(1);
    EXPECT_EQ(testkit::AllocationCount(), allocations);
    EXPECT_EQ(platform.HeapCalls(), 0u);
    // All 50 dates fall on day 10, so one day start draws 50 times 10 zones. Bar 1 is called
    // twice, which makes 1000; bar 2 continues the same day and adds none.
    EXPECT_EQ(chart.added, 1000u);
}

}  // namespace
}  // namespace bz::study
