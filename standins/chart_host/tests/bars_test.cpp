#include "standins/chart_host/inputs/bars.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "standins/chart_host/inputs/date_time_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::chart_host {
namespace {

constexpr double kMinute = 1.0 / 1440;

// Every column of the bars the same, and the days both counted as they were read those that a
// count of the date-times finds.
void ExpectSameBars(const Bars& loaded, const Bars& parsed) {
    EXPECT_EQ(loaded.date_times, parsed.date_times);
    EXPECT_EQ(loaded.open, parsed.open);
    EXPECT_EQ(loaded.high, parsed.high);
    EXPECT_EQ(loaded.low, parsed.low);
    EXPECT_EQ(loaded.close, parsed.close);
    EXPECT_EQ(loaded.volume, parsed.volume);
    Bars counted;
    counted.date_times = loaded.date_times;
    EXPECT_EQ(loaded.DayCount(), counted.DayCount());
    EXPECT_EQ(parsed.DayCount(), counted.DayCount());
}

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
        {"2024-03-04T23:59:59.999", day + 86399.999 / 86400.0},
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

TEST(ParseDateTime, AFractionNeverCarriesATimeIntoTheNextDay) {
    const double day = 45355;  // 2024-03-04
    for (const char* text : {"2024-03-04T23:59:59.9999999", "2024-03-04T23:59:59.999999999",
                             "2024-03-04 23:59:59.99999999"}) {
        const std::optional<double> parsed = ParseDateTime(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_LT(*parsed, day + 1) << text;
        EXPECT_EQ(std::floor(*parsed), day) << text;
        EXPECT_GT(*parsed, day + 86399.99 / 86400.0) << text;
    }
    // The same late in the years a bar may have, where a day has coarser steps.
    const double last_day = 2958465;  // 9999-12-31
    const std::optional<double> late = ParseDateTime("9999-12-31T23:59:59.9999999");
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(std::floor(*late), last_day);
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

// A row's fields are read in passing when they are plain, and by their trimmed text when not:
// blanks around every field, a '+' nowhere, give the same bars and the same mistakes.
TEST(ParseBarsCsv, PlainFieldsAndFieldsWithBlanksReadAlike) {
    const std::vector<std::string> rows = {
        "2024-03-04T09:30,100.25,101,99.5,100,1200",
        "2024-03-04 09:31:15,100,101,99,100.75",
        "2024-03-04T09:32:15.123456789,100,101,99,100,0",
        "2024-03-05,1,2,0,1",
        "45357.5,1,2,0,1,3.5",
        "45358,-1.5,2,-2,0",
        "2024-03-07T23:59:59.999999999,1e2,1E3,0,100,1e1",
        "2024-03-08T00:00,1234567890.12345,1234567890.12345,1234567890.12345,1234567890.12345",
    };
    std::string plain, padded;
    for (const std::string& row : rows) {
        plain += row + "\n";
        std::string blanks = " \t";
        for (char c : row) blanks += c == ',' ? std::string(" , \t") : std::string(1, c);
        padded += blanks + " \r\n";
    }
    Bars from_plain, from_padded;
    std::string error;
    ASSERT_TRUE(ParseBarsCsv(plain, "bars.csv", from_plain, error)) << error;
    ASSERT_TRUE(ParseBarsCsv(padded, "bars.csv", from_padded, error)) << error;
    ASSERT_EQ(from_plain.size(), rows.size());
    ExpectSameBars(from_padded, from_plain);
    EXPECT_EQ(from_plain.date_times[2], *ParseDateTime("2024-03-04T09:32:15.123456789"));
    EXPECT_EQ(from_plain.open[7], 1234567890.12345);

    for (const char* bad : {"2024-03-04T09:30,100,101,99,100", "2024-03-04T24:00,1,2,0,1",
                            "2024-03-04T09:3,1,2,0,1", "2024-03-04T09:31,1,2,3,1",
                            "2024-03-04T09:31:60,1,2,0,1", "2024-03-04T09:31,1,2,0,1,-1"}) {
        std::string plain_error, padded_error;
        EXPECT_FALSE(ParseBarsCsv(plain + bad + "\n", "bars.csv", from_plain, plain_error));
        std::string blanks;
        for (char c : std::string(bad)) blanks += c == ',' ? std::string(" , ") : std::string(1, c);
        EXPECT_FALSE(ParseBarsCsv(plain + blanks + "\n", "bars.csv", from_plain, padded_error));
        EXPECT_EQ(plain_error, padded_error) << bad;
        EXPECT_EQ(plain_error.rfind("bars.csv:9: field ", 0), 0u) << plain_error;
    }
}

TEST(ParseBarsCsv, ABarJustBeforeMidnightStaysOnItsDay) {
    // Plain rows (the fast road) and rows with blanks (the road by trimmed fields) alike.
    for (const std::string last_minute : {"2024-03-04T23:59:59.9999999,100,101,99,100\n",
                                          "2024-03-04T23:59:59.9999999 , 100,101,99,100\n"}) {
        const std::string text =
            "2024-03-04T23:59,100,101,99,100\n" + last_minute + "2024-03-05T00:00,100,101,99,100\n";
        Bars bars;
        std::string error;
        ASSERT_TRUE(ParseBarsCsv(text, "bars.csv", bars, error)) << error;
        ASSERT_EQ(bars.size(), 3u);
        EXPECT_EQ(std::floor(bars.date_times[1]), 45355);
        EXPECT_EQ(bars.date_times[2], 45356);
        EXPECT_EQ(bars.DayCount(), 2u);
    }
}

TEST(ParseBarsCsv, TakesDateTimesOnlyInTheYears1900To9999) {
    const struct {
        const char* date_time;
        bool taken;
    } cases[] = {
        {"1900-01-01T00:00", true},
        {"9999-12-31T23:59:59.9", true},
        {"2", true},
        {"2958465.99", true},
        {"1899-12-31T23:59", false},
        {"1.99", false},
        {"0", false},
        {"-2000000000", false},
        {"2000000000", false},
        {"2958466", false},
        {"1e121", false},
        {"0001-01-01", false},
    };
    for (const auto& c : cases) {
        // Plain, and with a blank before the comma, so that both roads read it.
        for (const std::string separator : {",", " ,"}) {
            const std::string text = std::string(c.date_time) + separator + "100,101,99,100\n";
            Bars bars;
            std::string error;
            EXPECT_EQ(ParseBarsCsv(text, "bars.csv", bars, error), c.taken) << text;
            if (!c.taken) {
                EXPECT_EQ(error, std::string("bars.csv:1: field 1 (datetime) \"") + c.date_time +
                                     "\" is outside the years 1900 to 9999 (day serials 2 to "
                                     "2958465.99...)");
            }
        }
    }
}

TEST(ParseBarsCsv, RefusesPricesTheChartCannotDraw) {
    const struct {
        const char* row;
        const char* error;
    } cases[] = {
        {"45355.5,1.7976931348623157e308,1.7976931348623157e308,1,1",
         "bars.csv:1: field 2 (open) \"1.7976931348623157e308\" is beyond the prices a chart "
         "draws (-1e15 to 1e15)"},
        {"45355.5,100,2000000000000000,99,100",
         "bars.csv:1: field 3 (high) \"2000000000000000\" is beyond"},
        {"45355.5,-1e16,100,-1e16,100", "bars.csv:1: field 2 (open) \"-1e16\" is beyond"},
    };
    for (const auto& c : cases) {
        Bars bars;
        std::string error;
        EXPECT_FALSE(ParseBarsCsv(c.row, "bars.csv", bars, error)) << c.row;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
    // At the bound, and a volume beyond it (not drawn), are fine.
    Bars bars;
    std::string error;
    EXPECT_TRUE(ParseBarsCsv("45355.5,1e15,1e15,-1e15,0,1e300", "bars.csv", bars, error)) << error;
}

// The file is read in blocks: rows cut by a block's end, and lines longer than a block, read as
// they would whole, with the same line numbers in errors.
TEST(LoadBarsFile, ReadsAcrossBlocksAsTheWholeTextReads) {
    std::string text = "datetime,open,high,low,close,volume\n";
    for (int i = 0; i < 60000; ++i) {
        text += std::to_string(45355 + i / 1000) + "." + std::to_string(1000 + i % 1000) +
                ",100.25,101.5,99,100.75," + std::to_string(i) + "\n";
        if (i == 30000) text += std::string(3'000'000, ' ') + "\n";  // a blank line of 3 MB
    }
    const std::string path = std::string(BRK_SCRATCH) + "/blocks.csv";
    std::filesystem::create_directories(standins::SystemPath(BRK_SCRATCH));
    {
        std::ofstream file(standins::SystemPath(path), std::ios::binary);
        file << text << "45415.1,1,2,3,4\n";  // low above high, on the last line
    }
    Bars loaded, parsed;
    std::string load_error, parse_error;
    EXPECT_FALSE(LoadBarsFile(path, loaded, load_error));
    EXPECT_EQ(load_error, path + ":60003: field 4 (low) \"3\" is above the high");
    {
        std::ofstream file(standins::SystemPath(path), std::ios::binary);
        file << text;
    }
    ASSERT_TRUE(LoadBarsFile(path, loaded, load_error)) << load_error;
    ASSERT_TRUE(ParseBarsCsv(text, path, parsed, parse_error)) << parse_error;
    ASSERT_EQ(loaded.size(), 60000u);
    EXPECT_EQ(loaded.date_times, parsed.date_times);
    EXPECT_EQ(loaded.close, parsed.close);
    EXPECT_EQ(loaded.volume, parsed.volume);
    EXPECT_EQ(loaded.volume[59999], 59999);
    std::filesystem::remove(standins::SystemPath(path));
}

// A file large enough to be read on several threads: the same bars, and the same first mistake,
// wherever in a block and a block's parts it is.
TEST(LoadBarsFile, ReadsALargeFileOnThreadsAsTheWholeTextReads) {
    std::string text = "datetime,open,high,low,close,volume\n";
    std::vector<std::size_t> line_starts;
    for (int i = 0; i < 240000; ++i) {
        line_starts.push_back(text.size());
        char row[96];
        const int day = i / 1440;  // a minute each, years of twelve months of 28 days
        std::snprintf(row, sizeof row, "%d-%02d-%02dT%02d:%02d,%d.%02d,%d.5,%d,%d.25,%d\n",
                      2010 + day / 336, 1 + day / 28 % 12, 1 + day % 28, i / 60 % 24, i % 60,
                      100 + i % 7, i % 100, 110 + i % 7, 90 + i % 7, 100 + i % 7, i);
        text += row;
    }
    const std::string path = std::string(BRK_SCRATCH) + "/large-bars.csv";
    std::filesystem::create_directories(standins::SystemPath(BRK_SCRATCH));
    const auto load = [&](const std::string& content, Bars& bars, std::string& error) {
        {
            std::ofstream file(standins::SystemPath(path), std::ios::binary);
            file << content;
        }
        return LoadBarsFile(path, bars, error);
    };
    Bars loaded, parsed;
    std::string load_error, parse_error;
    ASSERT_TRUE(load(text, loaded, load_error)) << load_error;
    ASSERT_TRUE(ParseBarsCsv(text, path, parsed, parse_error)) << parse_error;
    ASSERT_EQ(loaded.size(), 240000u);
    ExpectSameBars(loaded, parsed);

    // A mistake early, in the middle and near the end: one that the rows around it show (a bar
    // not after the one before) and one in a field.
    for (const std::size_t row : {1000u, 100000u, 170001u, 239000u}) {
        for (const bool in_field : {false, true}) {
            std::string spoiled = text;
            const std::size_t at = line_starts[row];
            const std::string previous =
                spoiled.substr(line_starts[row - 1],
                               spoiled.find(',', line_starts[row - 1]) - line_starts[row - 1]);
            if (in_field) {
                spoiled.insert(
                    spoiled.begin() + static_cast<std::ptrdiff_t>(spoiled.find(',', at) + 1), 'x');
            } else {
                spoiled.replace(at, spoiled.find(',', at) - at, previous);
            }
            Bars bars;
            std::string error, expected;
            EXPECT_FALSE(load(spoiled, bars, error));
            EXPECT_FALSE(ParseBarsCsv(spoiled, path, parsed, expected));
            EXPECT_EQ(error, expected) << "row " << row;
            std::string where = path;
            where += ':';
            where += std::to_string(row + 2);
            where += ": field ";
            EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        }
    }
    std::filesystem::remove(standins::SystemPath(path));
}

// Blocks far smaller than a real file's, read on threads as a large file is and on one thread,
// so that in a small text every row is at a block's or a part's edge in one of them.
const std::vector<BlockReading> kSmallBlocks = {{256, 4}, {1000, 2}, {4096, 4}, {1000, 1}};
// Those on threads that put a small text's rows at the most edges.
const std::vector<BlockReading> kSmallBlocksOnThreads = {{256, 4}, {1000, 2}};

// A bar a minute from 2024-03-04T00:00, as a plain row.
std::string MinuteRow(int i, const char* end = "\n") {
    char row[96];
    std::snprintf(row, sizeof row, "2024-03-%02dT%02d:%02d,%d.%02d,%d.5,%d,%d.25,%d%s",
                  4 + i / 1440, i / 60 % 24, i % 60, 100 + i % 7, i % 100, 110 + i % 7, 90 + i % 7,
                  100 + i % 7, i, end);
    return row;
}

// What a study's thread sees of the rows of a file being read, following them as they arrive.
struct RowsFollowed {
    std::vector<double> seen;  // each row as it was first seen
    bool changed = false;      // a row seen before was different later
    ArrivingBars::Rows last;   // the rows at the end
};

RowsFollowed FollowRows(ArrivingBars& arriving) {
    RowsFollowed followed;
    std::unique_lock<standins::Mutex> use(arriving.in_use());
    for (ArrivingBars::Rows rows = arriving.Now();; rows = arriving.Beyond(rows.count, use)) {
        // Every row seen so far, read again where the rows now are.
        for (std::size_t r = 0; r < std::min(rows.count, followed.seen.size()); ++r) {
            followed.changed |= rows.date_times[r] != followed.seen[r];
        }
        for (std::size_t r = followed.seen.size(); r < rows.count; ++r) {
            followed.seen.push_back(rows.date_times[r]);
        }
        if (rows.ended) {
            followed.last = rows;
            return followed;
        }
    }
}

// Loads `text` from a file in each way of `readings`: the bars that ParseBarsCsv reads from it,
// or its error, which is returned. Each way is also followed, row by row, as the studies follow
// a chart's rows while its file is read: the rows handed on are the bars', and stay as they were.
std::string ExpectLoadsAsParsed(const std::string& text, const std::string& what,
                                const std::vector<BlockReading>& readings = kSmallBlocks) {
    // A file of each test's own: the tests may run side by side.
    const std::string path = std::string(BRK_SCRATCH) + "/" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    std::filesystem::create_directories(standins::SystemPath(BRK_SCRATCH));
    {
        std::ofstream file(standins::SystemPath(path), std::ios::binary);
        file << text;
    }
    Bars parsed;
    std::string parse_error;
    const bool parses = ParseBarsCsv(text, path, parsed, parse_error);
    for (const BlockReading& reading : readings) {
        SCOPED_TRACE(what + ", blocks of " + std::to_string(reading.block_bytes) + " bytes on " +
                     std::to_string(reading.threads) + " threads");
        Bars loaded;
        std::string load_error;
        EXPECT_EQ(LoadBarsFile(path, reading, loaded, load_error), parses) << load_error;
        EXPECT_EQ(load_error, parse_error);
        ExpectSameBars(loaded, parsed);

        ArrivingBars arriving;
        RowsFollowed followed;
        std::thread follower([&] { followed = FollowRows(arriving); });
        BlockReading handing_on = reading;
        handing_on.arriving = &arriving;
        Bars loaded_handing_on;
        EXPECT_EQ(LoadBarsFile(path, handing_on, loaded_handing_on, load_error), parses);
        follower.join();
        EXPECT_FALSE(followed.changed);
        if (parses) {
            EXPECT_EQ(followed.seen, parsed.date_times);
            EXPECT_EQ(followed.last.date_times, loaded_handing_on.date_times.data());
            EXPECT_EQ(followed.last.count, parsed.size());
        } else {
            EXPECT_EQ(followed.last.count, 0u);
            EXPECT_EQ(followed.last.date_times, nullptr);
        }
    }
    std::filesystem::remove(standins::SystemPath(path));
    return parse_error;
}

TEST(LoadBarsFile, ReadsTextOfEveryShapeInSmallBlocksAsTheWholeTextReads) {
    std::string rows, crlf_rows;
    for (int i = 0; i < 300; ++i) {
        rows += MinuteRow(i);
        crlf_rows += MinuteRow(i, "\r\n");
    }
    // Rows far longer than the rest first: the columns are sized from the first block's lines,
    // and the many short rows after them outgrow that.
    std::string long_then_short;
    for (int i = 0; i < 20; ++i) {
        long_then_short += "2024-03-04T09:" + std::to_string(10 + i) +
                           ":00.123456789,100.123456,101.123456,99.123456,100.123456,"
                           "123456789.123456\n";
    }
    for (int i = 0; i < 900; ++i) long_then_short += std::to_string(45356 + i) + ".5,1,2,0,1\n";
    // Rows the fast road does not read (blanks, an empty line) amid plain ones.
    std::string irregular_amid_plain;
    for (int i = 0; i < 300; ++i) {
        std::string row = MinuteRow(i);
        if (i % 50 == 25) row.replace(row.find(','), 1, " , ");
        if (i % 70 == 35) row += "\n";
        irregular_amid_plain += row;
    }
    // A day every fifteen rows or so, so that days start at the blocks' and the parts' edges.
    std::string many_days;
    for (int i = 0; i < 400; ++i) many_days += MinuteRow(i * 97);
    std::string long_lines = rows;
    long_lines.insert(long_lines.find("2024-03-04T01:40"), std::string(5000, ' ') + "\n");
    long_lines.insert(long_lines.find("2024-03-04T03:20"),
                      "2024-03-04T03:19,1,2,0,1" + std::string(6000, '\t') + "\n");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain rows", rows},
        {"a header, then plain rows", "datetime,open,high,low,close,volume\n" + rows},
        {"a last line without its line end", rows + MinuteRow(300, "")},
        {"line ends of \\r\\n", crlf_rows},
        {"long rows, then many short ones", long_then_short},
        {"irregular rows amid plain ones", irregular_amid_plain},
        {"rows of many days", many_days},
        {"lines longer than a block", long_lines},
        {"a header alone", "datetime,open,high,low,close\n"},
        {"one row without its line end", MinuteRow(0, "")},
    };
    for (const auto& c : cases) ExpectLoadsAsParsed(c.text, c.what);
}

// A mistake in each row in turn: at the first and last row of a block, cut by a block's end, at
// a part's edge, in a block read while the next is read.
TEST(LoadBarsFile, ReportsTheFirstMistakeWhereverItIsInTheBlocksAndParts) {
    const std::string header = "datetime,open,high,low,close,volume\n";
    std::vector<std::string> rows;
    for (int i = 0; i < 80; ++i) rows.push_back(MinuteRow(i));
    const auto text_with = [&](std::size_t spoiled, const std::string& row) {
        std::string text = header;
        for (std::size_t r = 0; r < rows.size(); ++r) text += r == spoiled ? row : rows[r];
        return text;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        const std::size_t comma = row.find(',');
        // A bar not after the one before it (a mistake only the rows around it show; the first
        // row's is before the years a bar may have), and one in a field.
        const std::string same_time = (r == 0 ? std::string("1899-12-31T00:00")
                                              : rows[r - 1].substr(0, rows[r - 1].find(','))) +
                                      row.substr(comma);
        std::string bad_field = row;
        bad_field.insert(comma + 1, "x");
        for (const std::string& spoiled : {same_time, bad_field}) {
            const std::string error = ExpectLoadsAsParsed(
                text_with(r, spoiled), "row " + std::to_string(r) + ": " + spoiled);
            EXPECT_NE(error.find(".csv:" + std::to_string(r + 2) + ": field "), std::string::npos)
                << error;
        }
    }
}

// A byte order mark starts the first line only; a line longer than the most a bars line may be
// is refused where it is, however the file is read, before more of it is held.
TEST(LoadBarsFile, SkipsAByteOrderMarkAndRefusesALineLongerThanTheMost) {
    const std::string mark = "\xEF\xBB\xBF";
    std::string rows;
    for (int i = 0; i < 40; ++i) rows += MinuteRow(i);
    const std::string header = "datetime,open,high,low,close,volume\n";
    for (const std::string& text : {mark + header + rows, mark + rows}) {
        EXPECT_EQ(ExpectLoadsAsParsed(text, "a byte order mark"), "");
        Bars bars;
        std::string error;
        ASSERT_TRUE(ParseBarsCsv(text, "bars.csv", bars, error)) << error;
        EXPECT_EQ(bars.size(), 40u);
    }
    Bars bars;
    std::string error;
    EXPECT_FALSE(ParseBarsCsv(rows + mark + MinuteRow(40), "bars.csv", bars, error));
    EXPECT_EQ(error.rfind("bars.csv:41: field 1 (datetime)", 0), 0u) << error;

    const std::string row = MinuteRow(40, "");
    const std::string longest = row + std::string(kMaxBarsLineBytes - row.size(), ' ');
    const std::vector<BlockReading> readings = {{1000, 1}, {1 << 20, 1}, {2 << 20, 4}};
    EXPECT_EQ(
        ExpectLoadsAsParsed(rows + longest + "\r\n" + MinuteRow(41), "the longest line", readings),
        "");
    for (const std::string& text : {rows + longest + " \n" + MinuteRow(41), rows + longest + "x",
                                    rows + std::string(3 * kMaxBarsLineBytes, '\0')}) {
        const std::string error = ExpectLoadsAsParsed(text, "a long line", readings);
        EXPECT_NE(error.find(".csv:41: the line is longer than 4 MiB (4194304 bytes)"),
                  std::string::npos)
            << error;
    }
}

TEST(LoadBarsFile, NamesAFileThatCannotBeOpened) {
    Bars bars;
    std::string error;
    EXPECT_FALSE(LoadBarsFile("no/such/bars.csv", bars, error));
    EXPECT_EQ(error, "no/such/bars.csv: cannot be opened (" + standins::ErrnoText(ENOENT) + ")");
}

// The room made beforehand for a file's bars, at sizes past what a 32-bit size_t counts and
// from first lines that say little (empty lines, which are skipped).
TEST(RowsForFile, IsReckonedForFilesOfMoreThanFourGigabytesAndNeverPastAColumnsRoom) {
    const std::string lines(3 * 40, 'x');
    std::string bar_lines = lines;  // three lines of 40 bytes: 120 bytes over 3 + 1 lines
    for (std::size_t at : {39, 79, 119}) bar_lines[at] = '\n';
    const std::size_t most = std::vector<double>().max_size();
    const struct {
        std::string first_lines;
        std::uintmax_t file_size;
        std::size_t rows;
    } cases[] = {
        {bar_lines, 1'000'000, 34'016},
        {bar_lines, std::uintmax_t{6} << 30, 219'043'348},                      // 6 GB
        {"\n\n\n\n", 5'000'000'000, std::min<std::size_t>(510'000'016, most)},  // 10 bytes a bar
        {"\n\n\n\n", 1'000, 118},
        {"\n\n\n\n", std::numeric_limits<std::uintmax_t>::max(), most},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowsForFile(c.first_lines, c.file_size), c.rows) << c.file_size;
    }
}

}  // namespace
}  // namespace bz::chart_host
