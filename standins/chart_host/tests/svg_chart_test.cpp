#include "standins/chart_host/outputs/svg_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "standins/chart_host/outputs/svg_text_fit.h"
#include "standins/common/utf8_text.h"

namespace bz::chart_host {
namespace {

// Bars of one minute from 09:30, `per_day` a day, on consecutive days from 2024-03-04.
Bars Minutes(int days, int per_day) {
    Bars bars;
    for (int d = 0; d < days; ++d) {
        for (int m = 0; m < per_day; ++m) {
            bars.date_times.push_back(45355 + d + (570.0 + m) / 1440);
            bars.open.push_back(100);
            bars.close.push_back(m % 2 == 0 ? 100.5 : 99.5);
            bars.high.push_back(101);
            bars.low.push_back(99);
            bars.volume.push_back(0);
        }
    }
    return bars;
}

host::DrawingRequest Zone(std::int32_t number, double day, float top, float bottom,
                          std::uint32_t color) {
    host::DrawingRequest request;
    host::ResetDrawingRequest(request);
    request.ChartNumber = 1;
    request.DrawingNumber = number;
    request.FirstDateTime = day;
    request.SecondDateTime = day + 1;
    request.FirstPrice = top;
    request.SecondPrice = bottom;
    request.FirstColor = request.SecondColor = color;
    return request;
}

// The attributes of every element that starts with `start`, such as "<rect class=\"zone\"".
std::vector<std::map<std::string, std::string>> Elements(const std::string& svg,
                                                         const std::string& start) {
    std::vector<std::map<std::string, std::string>> elements;
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const std::string element = svg.substr(at, svg.find('>', at) - at);
        std::map<std::string, std::string> attributes;
        for (std::size_t equals = element.find("=\""); equals != std::string::npos;
             equals = element.find("=\"", equals + 1)) {
            const std::size_t name = element.rfind(' ', equals) + 1;
            const std::size_t end = element.find('"', equals + 2);
            attributes[element.substr(name, equals - name)] =
                element.substr(equals + 2, end - equals - 2);
        }
        elements.push_back(attributes);
    }
    return elements;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ColorText, PutsRedFirst) {
    EXPECT_EQ(ColorText(255), "#ff0000");
    EXPECT_EQ(ColorText(0x00FF00), "#00ff00");
    EXPECT_EQ(ColorText(0xFF123456), "#563412");  // the top byte is not a colour
}

TEST(ChartSvg, DrawsEachZoneOverTheBarsOfItsDayBetweenItsPrices) {
    Chart chart(1, "bars.csv", Minutes(4, 100));
    ASSERT_EQ(chart.drawings.Add(Zone(2, 45356, 100.5f, 99.5f, 0xFF0000), 1), "");
    ASSERT_EQ(chart.drawings.Add(Zone(3, 45358, 99.0f, 101.0f, 255), 1), "");  // top below bottom
    chart.drawings.AddForeign(4);  // not a study's: nothing to draw
    // 1400 wide: the plot runs from x 10 over 1310 pixels, 400 bars, so day 2 starts at bar 100.
    const std::string svg = ChartSvg(chart, {"legend <one>"}, SvgSize{1400, 700});

    const auto zones = Elements(svg, "<rect class=\"zone\"");
    ASSERT_EQ(zones.size(), 2u);
    auto number = [&](std::size_t zone, const char* name) {
        return std::stod(zones[zone].at(name));
    };
    EXPECT_EQ(zones[0].at("data-drawing"), "2");
    EXPECT_NEAR(number(0, "x"), 10 + 1310.0 * 100 / 400, 0.01);
    EXPECT_NEAR(number(0, "width"), 1310.0 * 100 / 400, 0.01);
    EXPECT_EQ(zones[0].at("fill"), "#0000ff");
    EXPECT_EQ(zones[0].at("stroke"), "#0000ff");
    EXPECT_EQ(zones[0].at("fill-opacity"), "0.3");
    EXPECT_EQ(zones[1].at("data-drawing"), "3");
    EXPECT_EQ(zones[1].at("fill"), "#ff0000");
    EXPECT_NEAR(number(1, "x") + number(1, "width"), 10 + 1310.0, 0.01);
    // Prices 98.9..101.1 over the plot's height: the zone of 99.5..100.5 takes 1/2.2 of it.
    const double plot_height = 700 - (34 + 16) - 40;
    EXPECT_NEAR(number(0, "height"), plot_height / 2.2, 0.01);
    EXPECT_NEAR(number(0, "y"), 50 + plot_height * 0.6 / 2.2, 0.01);
    EXPECT_NEAR(number(1, "height"), plot_height * 2 / 2.2, 0.01);

    EXPECT_NE(svg.find("legend &lt;one&gt;"), std::string::npos);
    for (const char* day : {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07"}) {
        EXPECT_NE(svg.find(day), std::string::npos) << day;
    }
}

// Each zone's bars are searched near the last zone's: zones far apart, in no time order, across
// midnights or beyond the bars, must still span exactly the bars of their times.
TEST(ChartSvg, ZonesInAnyTimeOrderSpanTheBarsOfTheirTimes) {
    Chart chart(1, "bars.csv", Minutes(30, 50));
    const std::vector<double>& times = chart.bars.date_times;
    const struct {
        double from, to;
    } spans[] = {
        {45380, 45381},      {45355, 45356},         {45384.5, 45390},  // the last day, on
        {45370.4, 45371.41}, {45370.4, 45371.41},    {45360, 45359},    // reversed
        {45300, 45355.3967}, {45366.0, 45366.0},     {45367.397, 45367.3971},
        {45384.4, 45384.43}, {45355.39583, 45355.4}, {45379, 45400},
    };
    std::int32_t number = 2;
    for (const auto& span : spans) {
        host::DrawingRequest zone = Zone(number++, span.from, 101, 99, 255);
        zone.SecondDateTime = span.to;
        ASSERT_EQ(chart.drawings.Add(zone, 1), "");
    }
    const std::string svg = ChartSvg(chart, {}, SvgSize{1400, 700});
    const auto zones = Elements(svg, "<rect class=\"zone\"");
    std::size_t drawn = 0;
    number = 2;
    for (const auto& span : spans) {
        SCOPED_TRACE(number);
        const auto bar = [&](double time) {
            return static_cast<double>(std::lower_bound(times.begin(), times.end(), time) -
                                       times.begin());
        };
        const double first = bar(std::min(span.from, span.to));
        const double end = bar(std::max(span.from, span.to));
        if (end <= first) {
            ++number;
            continue;  // no bar in its span: not drawn
        }
        ASSERT_LT(drawn, zones.size());
        EXPECT_EQ(zones[drawn].at("data-drawing"), std::to_string(number++));
        EXPECT_NEAR(std::stod(zones[drawn].at("x")), 10 + 1310 * first / 1500, 0.006);
        EXPECT_NEAR(std::stod(zones[drawn].at("width")), 1310 * (end - first) / 1500, 0.006);
        ++drawn;
    }
    EXPECT_EQ(drawn, zones.size());

    // A picture from the middle of a day: a line at its first bar, then one at each day's start.
    const std::string part = ChartSvg(chart, {}, SvgSize{1400, 700}, BarRange{25, 1480});
    EXPECT_EQ(Count(part, "stroke=\"#d0d0d0\""), 30u);
    EXPECT_NE(part.find("<line x1=\"10.0\""), std::string::npos);
    EXPECT_NE(part.find("<line x1=\"32.5\""), std::string::npos);  // bar 50: 10 + 1310 * 25 / 1455
}

// More zones than one thread draws: drawn in parts where the processors allow, they come out in
// the drawings' order, each over its own day's bar.
TEST(ChartSvg, ManyZonesComeInTheirOrderEachOverItsOwnBars) {
    constexpr int kDays = 40000;
    Chart chart(1, "bars.csv", Minutes(kDays, 1));
    for (int day = 0; day < kDays; ++day) {
        ASSERT_EQ(chart.drawings.Add(Zone(2 + day, 45355 + day, 100.5f, 99.5f, 255), 1), "");
    }
    const auto zones = Elements(ChartSvg(chart, {}, SvgSize{1400, 700}), "<rect class=\"zone\"");
    ASSERT_EQ(zones.size(), static_cast<std::size_t>(kDays));
    for (int day = 0; day < kDays; ++day) {
        const auto& zone = zones[static_cast<std::size_t>(day)];
        ASSERT_EQ(zone.at("data-drawing"), std::to_string(2 + day));
        ASSERT_NEAR(std::stod(zone.at("x")), 10 + 1310.0 * day / kDays, 0.006) << day;
    }
}

// Written as it is made, a large chart's zones go on in pieces, none of them the whole picture,
// which the pieces make up in order.
TEST(ChartSvg, HandsALargeChartsZonesOnInPiecesThatMakeUpTheWholeInOrder) {
    constexpr int kDays = 10000;
    Chart chart(1, "bars.csv", Minutes(kDays, 1));
    for (int day = 0; day < kDays; ++day) {
        ASSERT_EQ(chart.drawings.Add(Zone(2 + day, 45355 + day, 100.5f, 99.5f, 255), 1), "");
    }
    std::string joined;
    std::size_t largest = 0;
    WriteChartSvg(chart, {"legend"}, SvgSize{1400, 700}, BarRange{},
                  SvgColumns(chart.bars, SvgSize{1400, 700}, BarRange{}),
                  [&](std::string_view piece) {
                      joined += piece;
                      largest = std::max(largest, piece.size());
                  });
    const std::string whole = ChartSvg(chart, {"legend"}, SvgSize{1400, 700});
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(Count(whole, "<rect class=\"zone\""), static_cast<std::size_t>(kDays));
    EXPECT_LT(largest, whole.size() / 4);
}

TEST(ChartSvg, WritesValidUtf8WhateverBytesTheNamesAndLegendsHold) {
    // A login file in Latin-1, a bars file name with a control character and a cut sequence
    // (the page's text rules: a control is a space, a cut sequence one U+FFFD).
    Chart chart(1, "bars\x01\xE2\x82.csv", Minutes(1, 10));
    const std::string svg =
        ChartSvg(chart, {"caf\xE9/****/es", "ok \xE2\x82\xAC <b>"}, SvgSize{400, 300});
    EXPECT_EQ(standins::ValidUtf8Text(svg), svg);
    EXPECT_NE(svg.find("caf\xEF\xBF\xBD/****/es"), std::string::npos);
    EXPECT_NE(svg.find("ok \xE2\x82\xAC &lt;b&gt;"), std::string::npos);
    EXPECT_NE(svg.find("bars \xEF\xBF\xBD.csv"), std::string::npos);
}

TEST(ChartSvg, ShowsTheDaysOfARangeAloneWithTheirZones) {
    Chart chart(1, "bars.csv", Minutes(5, 100));
    for (std::int32_t day = 0; day < 5; ++day) {
        ASSERT_EQ(chart.drawings.Add(Zone(2 + day, 45355 + day, 100.5f, 99.5f, 255), 1), "");
    }
    const BarRange range = DaysRange(chart.bars, 45356, 45357);
    EXPECT_EQ(range.first, 100u);
    EXPECT_EQ(range.end, 300u);
    const std::string svg = ChartSvg(chart, {}, SvgSize{1400, 700}, range);
    // Two days of 100 bars over 1310 pixels: one candle per bar, each day's zone half the plot.
    EXPECT_EQ(Count(svg, "<rect x=") - 2, 200u);  // besides the plot's frame and clip path
    const auto zones = Elements(svg, "<rect class=\"zone\"");
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].at("data-drawing"), "3");
    EXPECT_NEAR(std::stod(zones[0].at("x")), 10, 0.01);
    EXPECT_NEAR(std::stod(zones[1].at("x")), 10 + 1310.0 / 2, 0.01);
    EXPECT_NEAR(std::stod(zones[1].at("width")), 1310.0 / 2, 0.01);
    EXPECT_NE(svg.find("2024-03-05 to 2024-03-06"), std::string::npos);
    EXPECT_EQ(svg.find("2024-03-04"), std::string::npos);

    const struct {
        std::optional<int> from, to;
        std::size_t first, end;
    } ranges[] = {{{}, {}, 0, 500},       {45359, {}, 400, 500},    {{}, 45355, 0, 100},
                  {45340, 45355, 0, 100}, {45360, 45370, 500, 500}, {45000, 45100, 0, 0}};
    for (const auto& r : ranges) {
        const BarRange got = DaysRange(chart.bars, r.from, r.to);
        EXPECT_EQ(got.first, r.first);
        EXPECT_EQ(got.end, r.end);
    }
}

// The text of every <text> element (its <title> aside) with its x, y and font size.
struct ShownText {
    double x, y, size;
    std::string text;
    bool end_anchored;
};
std::vector<ShownText> ShownTexts(const std::string& svg) {
    std::vector<ShownText> texts;
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        const std::size_t open_end = svg.find('>', at);
        const auto attributes = Elements(svg.substr(at, open_end + 1 - at), "<text ")[0];
        std::string content = svg.substr(open_end + 1, svg.find("</text>", at) - open_end - 1);
        if (content.starts_with("<title>")) content.erase(0, content.find("</title>") + 8);
        texts.push_back(
            {std::stod(attributes.at("x")), std::stod(attributes.at("y")),
             attributes.contains("font-size") ? std::stod(attributes.at("font-size")) : 11, content,
             attributes.contains("text-anchor")});
    }
    return texts;
}

TEST(ChartSvg, WrapsALegendTooLongForThePictureAndKeepsTheWholeLineAsItsTitle) {
    const std::string user(64, 'u'), zone(64, 'z');
    const std::string line = "BrackmoorZones #1: User/Password/ZoneFile " + user + "/********/" +
                             zone + ", ZoneColor 255 (#ff0000), ZoneAdjustment 0";
    for (const int width : {1400, 400}) {
        Chart chart(1, "bars.csv", Minutes(2, 30));
        const std::string svg = ChartSvg(chart, {line, "short"}, SvgSize{width, 700});
        bool adjustment_shown = false;
        double last_y = 0;
        for (const ShownText& text : ShownTexts(svg)) {
            if (text.x > width - 80) continue;  // the price axis' labels
            EXPECT_LE(text.x + TextWidth(text.text, text.size), width - 10) << text.text;
            adjustment_shown |= text.text.find("ZoneAdjustment 0") != std::string::npos;
            if (text.y < 100) {
                EXPECT_GT(text.y, last_y) << text.text;  // each on a line of its own
                last_y = text.y;
            }
        }
        EXPECT_TRUE(adjustment_shown) << width;
        EXPECT_NE(svg.find("<title>" + line + "</title>"), std::string::npos) << width;
        // The plot begins below the last line of the legend.
        const auto frame = Elements(svg, "<rect x=\"10.0\" y=")[0];
        EXPECT_GT(std::stod(frame.at("y")), last_y) << width;
    }
}

TEST(ChartSvg, PutsTheDaysShownBelowATitleTheyWouldOverlapAndShortensATitleTooLong) {
    Chart chart(1, "bars.csv", Minutes(5, 30));
    const BarRange range = DaysRange(chart.bars, 45356, 45358);
    for (const int width : {1400, 400, 200}) {
        const std::string svg = ChartSvg(chart, {"legend"}, SvgSize{width, 700}, range);
        const std::vector<ShownText> texts = ShownTexts(svg);
        ASSERT_GE(texts.size(), 3u);
        const ShownText& title = texts[0];
        const ShownText& days = texts[1];
        ASSERT_TRUE(days.end_anchored) << width;
        EXPECT_EQ(days.text, "2024-03-05 to 2024-03-07");
        const double title_end = title.x + TextWidth(title.text, title.size);
        EXPECT_LE(title_end, width - 10) << width;
        if (days.y == title.y) {
            EXPECT_LT(title_end, days.x - TextWidth(days.text, days.size)) << width;
        } else {
            EXPECT_GE(days.y, title.y + 12) << width;
            EXPECT_GE(texts[2].y, days.y + 12) << width;  // the legend below both
        }
        EXPECT_EQ(days.y == title.y, width == 1400);
    }
    // Only a title that does not fit is shortened, with the whole as its tooltip.
    Chart named(1, std::string(300, 'n') + ".csv", Minutes(1, 30));
    const std::string svg = ChartSvg(named, {}, SvgSize{1400, 700});
    EXPECT_NE(svg.find("<title>Chart 1: " + std::string(300, 'n') + ".csv, 30 bars"),
              std::string::npos);
    EXPECT_EQ(ShownTexts(svg)[0].text.substr(ShownTexts(svg)[0].text.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(ChartSvg(chart, {"legend"}, SvgSize{1400, 700}).find("<title>"), std::string::npos);
}

TEST(ChartSvg, PricesBeyondTheScaleNeverWriteAnInfinityOrNaN) {
    const float largest = std::numeric_limits<float>::max();
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        double bar_high, bar_low;  // of one bar, put there as a host's own bars might be
        float top, bottom;         // of a zone on day 2
        std::size_t zones_drawn;
    } cases[] = {
        {"bars near the largest double", 1.7e308, -1.7e308, 101, 99, 1},
        {"a zone near the largest float", 101, 99, largest, -largest, 1},
        {"a zone at infinity", 101, 99, infinity, -infinity, 1},
        {"a zone of no price", 101, 99, nan, 99, 0},
    };
    for (const auto& c : cases) {
        Bars bars = Minutes(2, 10);
        bars.high[3] = c.bar_high;
        bars.low[3] = c.bar_low;
        Chart chart(1, "bars.csv", std::move(bars));
        ASSERT_EQ(chart.drawings.Add(Zone(2, 45356, c.top, c.bottom, 255), 1), "");
        const std::string svg = ChartSvg(chart, {}, SvgSize{1400, 700});
        for (const char* bad : {"nan", "inf", "NaN", "INF"}) {
            EXPECT_EQ(svg.find(bad), std::string::npos) << c.what << ": " << bad;
        }
        EXPECT_EQ(Elements(svg, "<rect class=\"zone\"").size(), c.zones_drawn) << c.what;
    }
}

TEST(ChartSvg, AMillionBarsMakeOneCandlePerPixelColumn) {
    Chart chart(1, "big.csv", Minutes(2500, 400));
    const std::string svg = ChartSvg(chart, {}, SvgSize{1000, 500});
    EXPECT_EQ(
        Count(svg, "<line x1=") - Count(svg, "stroke=\"#e4e4e4\"") - Count(svg, "stroke-dasharray"),
        1000u - 10 - 80);
    EXPECT_LT(svg.size(), 400'000u);
}

}  // namespace
}  // namespace bz::chart_host
