#include "standins/chart_host/outputs/chart_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "standins/chart_host/outputs/base64.h"
#include "standins/chart_host/outputs/page_bars.h"
#include "standins/common/worker_pool.h"

namespace bz::chart_host {
namespace {

using nlohmann::json;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The text of the element that starts with `start`, up to its "</script>".
std::string ScriptText(const std::string& page, const std::string& start) {
    const std::size_t at = page.find(start);
    if (at == std::string::npos) return "";
    const std::size_t from = at + start.size();
    return page.substr(from, page.find("</script>", from) - from);
}

TEST(Base64, EncodesAsTheStandardDoes) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\x00\xFE", 3), "/wD+"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

TEST(Base64Writer, GivesTheSameTextHoweverTheBytesAreCut) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 37 % 251);
    const std::string whole = Base64(bytes);
    // Cuts at every offset of a group, and pieces longer than the writer's own.
    for (const std::size_t first : {0, 1, 2, 3, 4, 5, 49151, 49152, 65537}) {
        for (const std::size_t second : {0, 1, 2, 7}) {
            std::string text;
            std::size_t pieces = 0;
            Base64Writer writer([&](std::string_view piece) {
                text += piece;
                ++pieces;
            });
            writer.Put(std::string_view(bytes).substr(0, first));
            writer.Put(std::string_view(bytes).substr(first, second));
            writer.Put(std::string_view(bytes).substr(first + second));
            writer.Finish();
            EXPECT_EQ(text, whole) << first << " " << second;
            EXPECT_GT(pieces, 1u);  // never the whole text at once
        }
    }
}

class ChartPageTest : public ::testing::Test {
  protected:
    ChartPageTest() : chart_(2, "a<b>&.csv", Minutes()) {
        chart_.instances.push_back(std::make_unique<StudyInstance>(7, InstanceSettings{}));
        // Day 45356 from its start to the next day's; one whose span holds no bar.
        EXPECT_EQ(chart_.drawings.Add(Zone(3, 45356, 45357, 100.5f, 99.25f), 7), "");
        EXPECT_EQ(chart_.drawings.Add(Zone(4, 45400, 45401, 1, 2), 7), "");
        chart_.drawings.AddForeign(9);
        chart_.instances.back()->zones_drawn = 2;
    }

    static Bars Minutes() {
        Bars bars;
        for (int d = 0; d < 3; ++d) {
            for (int m = 0; m < 50; ++m) {
                bars.date_times.push_back(45355 + d + (570.0 + m) / 1440);
                bars.open.push_back(100);
                bars.high.push_back(101);
                bars.low.push_back(99);
                bars.close.push_back(100.25);
                bars.volume.push_back(m);
            }
        }
        return bars;
    }

    static host::DrawingRequest Zone(std::int32_t number, double from, double to, float first,
                                     float second) {
        host::DrawingRequest request;
        host::ResetDrawingRequest(request);
        request.ChartNumber = 2;
        request.DrawingNumber = number;
        request.FirstDateTime = from;
        request.SecondDateTime = to;
        request.FirstPrice = first;
        request.SecondPrice = second;
        request.FirstColor = 0x0000FF;   // outline: red in the lowest byte
        request.SecondColor = 0x00FF00;  // fill
        return request;
    }

    // The page made on a pool's threads, which must be the one made on one thread; its data.
    json PageDataOnAPool(const Chart& chart) const {
        const std::string alone = ChartPage(chart, {legend_}, PageCounts{});
        standins::WorkerPool pool(4);
        ChartPageWriter writer(chart, &pool);
        std::string page;
        const auto sink = [&](std::string_view piece) { page += piece; };
        writer.WriteHead(sink);
        writer.WriteBody({legend_}, PageCounts{}, sink);
        EXPECT_TRUE(page == alone);
        return json::parse(ScriptText(page, "<script type=\"application/json\" id=\"brk-data\">"));
    }

    Chart chart_;
    const std::string legend_ =
        "Zones #7: User/Password/ZoneFile </script><img src=x onerror=alert(1)>";
};

TEST_F(ChartPageTest, HoldsEveryZoneAsTheRequestCarriedItWithTheBarsItSpans) {
    const std::string page = ChartPage(chart_, {legend_}, PageCounts{5, 1});
    const json data =
        json::parse(ScriptText(page, "<script type=\"application/json\" id=\"brk-data\">"));
    EXPECT_EQ(data["chart"], 2);
    EXPECT_EQ(data["days"], json::parse("[[45355, 0], [45356, 50], [45357, 100]]"));
    ASSERT_EQ(data["zones"].size(), 2u);  // the foreign drawing is no zone
    EXPECT_EQ(data["zones"][0], json::parse(R"({"n": 3, "i": 7, "day": "2024-03-05",
        "from": 45356, "to": 45357, "p1": 100.5, "p2": 99.25, "fill": "#00ff00", "line": "#ff0000",
        "b0": 50, "b1": 100})"));
    EXPECT_EQ(data["zones"][1]["b0"], data["zones"][1]["b1"]);
    EXPECT_EQ(data["instances"], json::parse(R"([{"id": 7, "label": ")" +
                                             std::string("Zones #7: User/Password/ZoneFile "
                                                         "\\u003c/script\\u003e\\u003cimg src=x "
                                                         "onerror=alert(1)\\u003e") +
                                             "\", \"zones_drawn\": 2}]"));
    EXPECT_EQ(data["instances"][0]["label"], legend_);
    EXPECT_NE(page.find("150 bars, 3 days, 2 zones drawn (5 drawing requests, 1 refused)"),
              std::string::npos);

    const PageBars bars = EncodePageBars(chart_.bars);
    EXPECT_EQ(data["bars"], json::parse(bars.layout_json));
    PageBarsEncoder encoder(chart_.bars);
    std::string blocks;
    encoder.WriteDeflatedBlocks([&](std::string_view piece) { blocks += piece; });
    EXPECT_EQ(ScriptText(page, "<script type=\"text/plain\" id=\"brk-bars\">") +
                  ScriptText(page, "<script type=\"text/plain\" id=\"brk-bars-rest\">"),
              blocks);
    // The bars come after the page's script.
    EXPECT_GT(page.find("id=\"brk-bars-rest\""), page.rfind("<script>\n"));
}

TEST_F(ChartPageTest, EveryTextShowsAsTextAndOnlyThePagesOwnScriptsEnd) {
    const std::string page = ChartPage(chart_, {legend_}, PageCounts{});
    EXPECT_EQ(Count(page, "</script"), 5u);  // data, candles, library, page script, bars
    EXPECT_EQ(Count(page, "<img"), 0u);
    EXPECT_EQ(Count(page, "<title>Chart 2: a&lt;b&gt;&amp;.csv</title>"), 1u);
    EXPECT_EQ(Count(page,
                    "Zones #7: User/Password/ZoneFile &lt;/script&gt;&lt;img src=x "
                    "onerror=alert(1)&gt;</label>"),
              1u);
}

// An instance that drew nothing carries why in the page's data, as text, for its legend line.
// Made on a pool's threads, a part of the zones at a time, the page is the one made on one thread,
// however the study's zones lie among drawings that are no zones.
TEST_F(ChartPageTest, IsTheSameMadeOnAPoolsThreads) {
    Chart chart(2, "many.csv", Minutes());
    chart.instances.push_back(std::make_unique<StudyInstance>(7, InstanceSettings{}));
    std::size_t zones = 0;
    for (std::int32_t n = 10; n < 1500; ++n) {
        if (n < 700 || n % 3 == 0) {
            chart.drawings.AddForeign(n);
        } else {
            EXPECT_EQ(chart.drawings.Add(Zone(n, 45356 + n % 2, 45357, 100, 99), 7), "");
            ++zones;
        }
    }
    EXPECT_EQ(PageDataOnAPool(chart)["zones"].size(), zones);
}

// The days are found in parts of many bars on a pool's threads: a day that starts on a part's
// first bar, and one that goes on from one part into the next, are each listed once.
TEST_F(ChartPageTest, ListsEachDayOnceWithItsFirstBarHoweverTheBarsAreCut) {
    Bars bars;
    json days = json::array();
    for (int d = 0; d < 134; ++d) {
        const int length = d < 64 ? 1024 : 1000;  // the 65th day starts on bar 65536
        days.push_back({45000 + d, bars.size()});
        for (int m = 0; m < length; ++m) {
            bars.date_times.push_back(45000 + d + (m + 0.5) / 2048);
            bars.open.push_back(100);
            bars.high.push_back(101);
            bars.low.push_back(99);
            bars.close.push_back(100.25);
            bars.volume.push_back(m);
        }
    }
    Chart chart(2, "days.csv", std::move(bars));
    chart.instances.push_back(std::make_unique<StudyInstance>(7, InstanceSettings{}));
    EXPECT_EQ(PageDataOnAPool(chart)["days"], days);
}

TEST_F(ChartPageTest, SaysWhyAnInstanceDrewNoZones) {
    chart_.instances.push_back(std::make_unique<StudyInstance>(8, InstanceSettings{}));
    chart_.instances.back()->no_zones_reason = "there is no zone reader at </script>\\Brackmoor";
    const std::string page = ChartPage(chart_, {legend_, "Zones #8"}, PageCounts{});
    const json data =
        json::parse(ScriptText(page, "<script type=\"application/json\" id=\"brk-data\">"));
    EXPECT_EQ(data["instances"][0]["zones_drawn"], 2);
    EXPECT_EQ(data["instances"][0].count("no_zones_reason"), 0u);
    EXPECT_EQ(data["instances"][1]["zones_drawn"], 0);
    EXPECT_EQ(data["instances"][1]["no_zones_reason"],
              "there is no zone reader at </script>\\Brackmoor");
    EXPECT_EQ(Count(page, "there is no zone reader at </script>"), 0u);
}

TEST_F(ChartPageTest, CarriesTheLibraryWithItsLicenceAndFetchesNothing) {
    const std::string page = ChartPage(chart_, {legend_}, PageCounts{});
    EXPECT_NE(page.find("/*! uPlot 1."), std::string::npos);
    EXPECT_NE(page.find("Permission is hereby granted, free of charge"), std::string::npos);
    EXPECT_NE(page.find("content=\"default-src 'none'; script-src 'unsafe-inline'; "
                        "style-src 'unsafe-inline'\""),
              std::string::npos);
    for (const char* fetch : {"<script src", "<link", "<img", "<iframe", "url(", "@import",
                              "fetch(", "XMLHttpRequest"}) {
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    }
}

}  // namespace
}  // namespace bz::chart_host
