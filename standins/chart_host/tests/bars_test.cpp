#include "standins/chart_host/bars.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "standins/chart_host/date_time_text.h"
#include "standins/common/system_error.h"

namespace bz::chart_host {
namespace {

constexpr double kMinute = 1.0 / 1440;

TEST(ParseDateTime, ReadsIsoDateTimesAndDaySerials) {
    const double day = 45355;  // 2024-03-04
    const struct {
        const char* text;
        double days;
    } cases[] = {
        {"2024-03-04T09:30", day + 570 * kMinute},
        {"2024-03-04 09:30", day + 570 * kMinute},
        {"2024-03-04T09:30:15", day + (570 * 60 + 15) / 86400.0},
        {"2024-03-04T09:30:15.5", day + (570 * 60 + 15.5) / 86400.0},
        {"2024-03-04T23:59:59.999999999", day + 86399.999999999 / 86400.0},
        {"2024-03-04", day},
        {"1899-12-30T12:00", 0.5},
        {"1899-12-29T18:00", -0.25},
        {"45355.3958", 45355.3958},
        {"-1.5", -1.5},
        {"45355", day},
    };
    for (const auto& c : cases) {
        const std::optional<double> parsed = ParseDateTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.days) << c.text;
    }
    EXPECT_EQ(*ParseDateTime("2024-03-04T09:30"), *ParseDateTime("2024-03-04T09:30:00.000"));
}

TEST(ParseDateTime, RejectsWhatIsNeitherForm) {
    for (const char* text :
         {"", "2024-03-04T", "2024-03-04T9:30", "2024-03-04T24:00", "2024-03-04T09:60",
          "2024-03-04T09:30:60", "2024-03-04T09:30Z", "2024-03-04T09:30+01:00",
          "2024-03-04T09:30:15.", "2024-03-04T09:30:15.1234567890", "2024-02-30T09:30",
          "2024-03-04x09:30", "04/03/2024", "45355.5x", "inf", "nan", "1e400", " 45355"}) {
        EXPECT_EQ(ParseDateTime(text), std::nullopt) << text;
    }
}

TEST(ParseBarsCsv, ReadsRowsWithOrWithoutHeaderVolumeAndLineEnds) {
    const std::string text =
        "datetime,open,high,low,close,volume\r\n"
        "2024-03-04T09:30,100,101,99.5,100.5,1200\r\n"
        "\r\n"
        "2024-03-04T09:31, 100.5 ,101.25,100,101\r\n"
        "45356.4,101,102,100.75,101.5,0";
    Bars bars;
    std::string error;
    ASSERT_TRUE(ParseBarsCsv(text, "bars.csv", bars, error)) << error;
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_DOUBLE_EQ(bars.date_times[1], 45355 + 571 * kMinute);
    EXPECT_EQ(bars.date_times[2], 45356.4);
    EXPECT_EQ(bars.open[1], 100.5);
    EXPECT_EQ(bars.high[1], 101.25);
    EXPECT_EQ(bars.low[0], 99.5);
    EXPECT_EQ(bars.close[2], 101.5);
    EXPECT_EQ(bars.volume[0], 1200);
    EXPECT_EQ(bars.volume[1], 0);  // no volume column on that row
    EXPECT_EQ(bars.DayCount(), 2u);
}

TEST(ParseBarsCsv, ABadRowSaysFileLineAndFieldAndKeepsNothing) {
    const std::string good = "2024-03-04T09:30,100,101,99,100\n";
    const struct {
        std::string rows;
        const char* error;
    } cases[] = {
        {good + "2024-03-04T09:31,100,101,99\n", "bars.csv:2: the row has 4 fields"},
        {good + "2024-03-04T09:31,1,2,0,1,5,6\n", "bars.csv:2: the row has more than 6 fields"},
        {good + "2024-13-04T09:31,100,101,99,100\n",
         "bars.csv:2: field 1 (datetime) \"2024-13-04T09:31\" is neither"},
        {good + "2024-03-04T09:30,100,101,99,100\n",
         "bars.csv:2: field 1 (datetime) \"2024-03-04T09:30\" is not after the bar before it"},
        {good + "2024-03-04T09:29,100,101,99,100\n", "bars.csv:2: field 1 (datetime)"},
        {good + "2024-03-04T09:31,abc,101,99,100\n",
         "bars.csv:2: field 2 (open) \"abc\" is not a number"},
        {good + "2024-03-04T09:31,100,,99,100\n",
         "bars.csv:2: field 3 (high) \"\" is not a number"},
        {good + "2024-03-04T09:31,100,101,nan,100\n",
         "bars.csv:2: field 4 (low) \"nan\" is not a number"},
        {good + "2024-03-04T09:31,100,101,99,1e999\n", "bars.csv:2: field 5 (close)"},
        {good + "2024-03-04T09:31,100,101,99,100,x\n",
         "bars.csv:2: field 6 (volume) \"x\" is not a number"},
        {good + "2024-03-04T09:31,100,101,99,100,-1\n",
         "bars.csv:2: field 6 (volume) \"-1\" is negative"},
        {good + "2024-03-04T09:31,100,99,101,100\n",
         "bars.csv:2: field 4 (low) \"101\" is above the high"},
        {good + "2024-03-04T09:31,102,101,99,100\n",
         "bars.csv:2: field 2 (open) \"102\" is outside"},
        {good + "2024-03-04T09:31,100,101,99,98\n",
         "bars.csv:2: field 5 (close) \"98\" is outside"},
        {"datetime,open,high,low,close\n\n" + good + "\nbad\n", "bars.csv:5: the row has 1 fields"},
        {"", "bars.csv: holds no bars"},
        {"datetime,open,high,low,close\n", "bars.csv: holds no bars"},
    };
    for (const auto& c : cases) {
        Bars bars;
        bars.date_times = {1.0};  // what the caller had stays as it was
        std::string error;
        EXPECT_FALSE(ParseBarsCsv(c.rows, "bars.csv", bars, error)) << c.rows;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_EQ(bars.size(), 1u);
    }
}

TEST(LoadBarsFile, NamesAFileThatCannotBeOpened) {
    Bars bars;
    std::string error;
    EXPECT_FALSE(LoadBarsFile("no/such/bars.csv", bars, error));
    EXPECT_EQ(error, "no/such/bars.csv: cannot be opened (" + standins::ErrnoText(ENOENT) + ")");
}

}  // namespace
}  // namespace bz::chart_host
