/*
 * Checks how the text of a zone file becomes a table of dates and prices, and where and in what
 * words its mistakes are reported. The first tests hand small texts to ParseZoneFile, mostly
 * through ParseAll, and look at the table or the errors. The last two deal with large files:
 * RegularFile writes text that the quicker road can read, ParseIrregularly sends the same rows
 * through the general parser, and the two results must agree for one thread and for four. The
 * tests share no state; each builds its own text.
 */
#include "standins/zone_reader/zone_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace bz::zone_reader {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Collects the errors of the whole text instead of stopping at the first, and leaves the thread
// count at its default.
ZoneFileParse ParseAll(std::string_view text) {
    return ParseZoneFile(text, ErrorLimit::kReportAll);
}

TEST(ZoneFile, ReadsDatesAndZonesInFileOrder) {
    // Packs the allowed liberties into one file: a byte order mark, comments before the header and
    // between rows, a header in mixed case with blanks, an empty line, blanks and a tab around
    // fields, and a last row without a line end.
    const auto parse = ParseAll(
        "\xEF\xBB\xBF# Zones of the week\r\n"
        "Date, TOP1 ,bottom1,top2,Bottom2\r\n"
        "\r\n"
        "2026-12-22,4712.25,4710.5,4700,4690.75\r\n"
        "   # a comment line between rows\r\n"
        "  46377 ,\t-1.5, -2.25 ,0,0\r\n"
        "45000.75,1,2,3,4");
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    // Five header fields less the date, taken in pairs of top and bottom, make two zones.
    EXPECT_EQ(parse.table.zone_count, 2);
    EXPECT_THAT(parse.table.dates, ElementsAre(46378.0, 46377.0, 45000.75));
    // Prices lie row by row, and within a row as top and bottom of each zone. Date d and zone z
    // start at (d * zone_count + z) * 2: for the bottom of the third date's second zone that is (2
    // * 2 + 1) * 2 + 1 = 11, the last value here.
    EXPECT_THAT(parse.table.prices,
                ElementsAre(4712.25, 4710.5, 4700, 4690.75, -1.5, -2.25, 0, 0, 1, 2, 3, 4));
}

// A file with no rows yet is valid: its zone count still comes from the header.
TEST(ZoneFile, AHeaderAloneIsAFileWithoutDates) {
    for (std::string_view text : {"date,top1,bottom1", "date,top1,bottom1\n\n# none yet\n"}) {
        const auto parse = ParseAll(text);
        EXPECT_THAT(parse.errors, testing::IsEmpty()) << text;
        EXPECT_EQ(parse.table.zone_count, 1);
        EXPECT_EQ(parse.table.date_count(), 0);
    }
}

TEST(ZoneFile, SaysWhereEachMalformedRowGoesWrong) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::int64_t line, column;
        const char* message;
    } cases[] = {
        {"", 1, 1, "no header row"},
        {"\xEF\xBB\xBF# only a comment\n\n", 1, 1, "no header row"},
        {"day,top1,bottom1\n", 1, 1, "the first row must be the header"},
        {"2026-12-22,1,2\n", 1, 1, "the first row must be the header"},
        {"date, top1,bottom2\n", 1, 12, "header field 3 must be \"bottom1\""},
        {"date,top1\n", 1, 10, "a top without its bottom"},
        {"date\n", 1, 5, "names no zone"},
        {"date,top1,bottom1\n2026-02-30,1,2\n", 2, 1, "not a real YYYY-MM-DD date"},
        {"date,top1,bottom1\n2026/12/22,1,2\n", 2, 1, "neither YYYY-MM-DD nor a number of days"},
        {"date,top1,bottom1\n,1,2\n", 2, 1, "date is empty"},
        {"date,top1,bottom1\n2026-12-22,abc,2\n", 2, 12, "top of zone 1 \"abc\" is not a decimal"},
        {"date,top1,bottom1\n2026-12-22,1,1e5\n", 2, 14,
         "bottom of zone 1 \"1e5\" is not a decimal"},
        {"date,top1,bottom1\n2026-12-22,1.5x,2\n", 2, 12, "\"1.5x\" is not a decimal"},
        {"date,top1,bottom1\n2026-12-22,1,\n", 2, 14, "bottom of zone 1 is empty"},
        {"date,top1,bottom1\n2026-12-22,nan,2\n", 2, 12, "\"nan\" is not a finite number"},
        {"date,top1,bottom1\n2026-12-22,1,inf\n", 2, 14, "\"inf\" is not a finite number"},
        {"date,top1,bottom1\n2026-12-22,-infinity,1\n", 2, 12, "not a finite number"},
        {"date,top1,bottom1\nnan,1,2\n", 2, 1, "date \"nan\" is not a finite number"},
        {"date,top1,bottom1\n2026-12-22,1" + std::string(400, '0') + ",2\n", 2, 12,
         "is out of range"},
        {"date,top1,bottom1\n2026-12-22,1\n", 2, 13, "the row has 2 fields, the header has 3"},
        {"date,top1,bottom1\n2026-12-22\n", 2, 11, "the row has 1 fields, the header has 3"},
        {"date,top1,bottom1\n2026-12-22,1,2,3\n", 2, 15, "more than the header's 3 fields"},
        {"date,top1,bottom1\n2026-12-22,1,2,\n", 2, 15, "more than the header's 3 fields"},
        {"date,top1,bottom1\n2026-12-22,1\r,2\n", 2, 12, "is not a decimal"},
        {"date,top1,bottom1\r\n2026-12-22,1,2\r\n\r\n# x\r\n2026-12-23,1,\0\r\n"s, 5, 14,
         "is not a decimal"},
    };
    for (const auto& c : cases) {
        const auto parse = ParseAll(c.text);
        ASSERT_EQ(parse.errors.size(), 1u) << c.text;
        EXPECT_EQ(parse.errors[0].line, c.line) << c.text;
        EXPECT_EQ(parse.errors[0].column, c.column) << c.text;
        EXPECT_THAT(parse.errors[0].message, HasSubstr(c.message)) << c.text;
    }
}

// The charts' calendar and prices, on the road for regular files and on the one for the rest
// (blanks around a field).
TEST(ZoneFile, HoldsDatesAndPricesToWhatAChartCanHold) {
    const std::string big(42, '0');
    // The columns are those of the row without blanks around it; the loop below adds one for the
    // variant with a leading blank.
    const struct {
        std::string row;
        std::int64_t column;
        std::string message;
    } refused[] = {
        {"1,1,2,3,4", 1, "date \"1\" is outside the years 1900 to 9999 (day serials 2 to 2958465)"},
        {"1899-12-31,1,2,3,4", 1, "date \"1899-12-31\" is outside the years 1900 to 9999"},
        {"0001-01-01,1,2,3,4", 1, "date \"0001-01-01\" is outside the years 1900 to 9999"},
        {"12345678901234567890,1,2,3,4", 1, "date \"12345678901234567890\" is outside the years"},
        {"-46000,1,2,3,4", 1, "date \"-46000\" is outside the years"},
        {"2958466,1,2,3,4", 1, "date \"2958466\" is outside the years"},
        {"46377,1" + big + ",2,3,4", 7,
         "top of zone 1 \"1" + big + "\" is beyond the prices a chart draws (-1e15 to 1e15)"},
        {"46377,1,-1000000000000001,3,4", 9, "bottom of zone 1 \"-1000000000000001\" is beyond"},
        {"46377,1,2,3,1000000000000000.5", 13, "bottom of zone 2 \"1000000000000000.5\" is beyond"},
    };
    for (const auto& c : refused) {
        // Blanks around the row turn it away from the quick road, so both roads are held to the
        // same limits and the same messages.
        for (const std::string& row : {c.row, " " + c.row + " "}) {
            const std::string text = "date,top1,bottom1,top2,bottom2\n" + row + "\n";
            SCOPED_TRACE(text);
            for (const ErrorLimit limit : {ErrorLimit::kReportAll, ErrorLimit::kStopAtFirst}) {
                const auto parse = ParseZoneFile(text, limit);
                ASSERT_EQ(parse.errors.size(), 1u);
                EXPECT_EQ(parse.errors[0].line, 2);
                // The column is that of the field's text and not of the blank before it: the top
                // after "46377," is at 7 in the plain row and at 8 in the other.
                EXPECT_EQ(parse.errors[0].column, c.column + (row[0] == ' ' ? 1 : 0));
                EXPECT_THAT(parse.errors[0].message, HasSubstr(c.message));
            }
        }
    }
    // The limits themselves are allowed. 2 and 1900-01-01 are the same day, and 2958465.75 passes
    // because it is still within the last day, while 2958466 was refused above.
    const auto edges = ParseAll(
        "date,top1,bottom1\n2,-1000000000000000,1000000000000000\n1900-01-01,1,2\n"
        "9999-12-31,1,2\n2958465.75,1,2\n");
    ASSERT_THAT(edges.errors, testing::IsEmpty());
    EXPECT_THAT(edges.table.dates, ElementsAre(2.0, 2.0, 2958465.0, 2958465.75));
}

TEST(ZoneFile, ReportsEveryErrorOrStopsAtTheFirst) {
    const std::string text =
        "date,top1,bottom1,top2,bottom2\n"
        "2026-12-22,1,2,3,4\n"
        "2026-12-23,\xC3\xA9,x,3,4\n"  // a two-byte character counts as one column
        "2026-12-24,1,2\n"
        "2026-12-25,1,2,3,4\n";
    const auto all = ParseAll(text);
    ASSERT_EQ(all.errors.size(), 3u);
    EXPECT_EQ(all.errors[0].line, 3);
    EXPECT_EQ(all.errors[0].column, 12);
    EXPECT_EQ(all.errors[1].line, 3);
    EXPECT_EQ(all.errors[1].column, 14);
    EXPECT_EQ(all.errors[2].line, 4);
    EXPECT_THAT(all.errors[2].message, HasSubstr("the row has 3 fields, the header has 5"));
    // The good rows are all kept, the bad ones leave nothing behind.
    EXPECT_THAT(all.table.dates, ElementsAre(46378.0, 46381.0));
    // Two good rows of four prices each.
    EXPECT_EQ(all.table.prices.size(), 8u);

    const auto first = ParseZoneFile(text, ErrorLimit::kStopAtFirst);
    ASSERT_EQ(first.errors.size(), 1u);
    EXPECT_EQ(first.errors[0].column, 12);
}

// The table follows the file: dates are neither sorted nor merged, so 2026-12-23 appears twice
// with the other date between.
TEST(ZoneFile, KeepsRepeatedAndUnorderedDates) {
    const auto parse =
        ParseAll("date,top1,bottom1\n2026-12-23,5,6\n2026-12-22,1,2\n2026-12-23,3,4\n");
    ASSERT_THAT(parse.errors, testing::IsEmpty());
    EXPECT_THAT(parse.table.dates, ElementsAre(46379.0, 46378.0, 46379.0));
}

}  // namespace
}  // namespace bz::zone_reader

namespace bz::zone_reader {
namespace {

// A regular file as the tools write it: `rows` rows of three zones, dates in both forms, CRLF
// line ends on every other row, a long negative price in every seventh row.
std::string RegularFile(int rows) {
    std::string text = "date,top1,bottom1,top2,bottom2,top3,bottom3\n";
    for (int i = 0; i < rows; ++i) {
        if (i % 3 == 0) text += "2026-12-";
        // Every third row has a written date, whose day runs from 10 to 28 and so has two digits
        // and exists in December. The others are day serials from 40001, which stay far below the
        // last permitted day even at 120000 rows.
        text += std::to_string(i % 3 == 0 ? 10 + i % 19 : 40000 + i);
        for (int z = 0; z < 6; ++z) {
            text += ',';
            // More than nine digits, which is beyond what ReadShortDecimal takes, so the reader
            // for longer decimals gets its turn within a regular file too.
            if (i % 7 == 0 && z == 5) {
                text += "-98765432101.2" + std::to_string(i % 10);
                continue;
            }
            // Gives a whole part from 1000 to 5999. The fraction has one or two digits, as 5 is
            // written ".5" and not ".05".
            text += std::to_string(1000 + (i * 7 + z * 13) % 5000);
            text += '.';
            text += std::to_string((i + z) % 100);
        }
        text += i % 2 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// The parser of every file, reached by making the file irregular without changing its table.
ZoneFileParse ParseIrregularly(const std::string& text) {
    // The added comment moves each row down by one line, so an error from here has a line number
    // one higher than in the plain text.
    return ParseZoneFile("# irregular: a comment first\n" + text, ErrorLimit::kReportAll);
}

// The general parser's table is the reference, and the doubles must be equal without a tolerance.
TEST(ZoneFile, ARegularFileGivesTheSameTableOnEveryRoadAndThreadCount) {
    for (const int rows : {0, 1, 5, 120000}) {  // the last is large enough for four threads
        const std::string text = RegularFile(rows);
        const ZoneFileParse reference = ParseIrregularly(text);
        ASSERT_THAT(reference.errors, testing::IsEmpty());
        ASSERT_EQ(reference.table.date_count(), rows);
        for (const int threads : {1, 4}) {
            // The second variant loses its last character. With no rows that leaves a header
            // without a line end; with 1 or 5 rows, whose last row ends in both characters, it
            // leaves a lone carriage return at the end of the file, which must still not count as
            // part of the price.
            for (const std::string& variant : {text, text.substr(0, text.size() - 1)}) {
                const ZoneFileParse parse =
                    ParseZoneFile(variant, ErrorLimit::kStopAtFirst, threads);
                ASSERT_THAT(parse.errors, testing::IsEmpty()) << rows << " rows, " << threads;
                EXPECT_EQ(parse.table.zone_count, 3);
                EXPECT_TRUE(parse.table.dates == reference.table.dates) << rows << " rows";
                EXPECT_TRUE(parse.table.prices == reference.table.prices) << rows << " rows";
            }
        }
    }
}

TEST(ZoneFile, AMistakeDeepInALargeFileIsReportedAsTheWholeFileParserReportsIt) {
    const std::string good = RegularFile(120000);
    const struct {
        const char* what;
        std::string text;
        // Zero means that the place is not worked out here; for the short row it is checked
        // against the reference alone.
        std::int64_t line, column;
        const char* message;
    } cases[] = {
        {"a price that is no number", good + "40000,1,2,3,4,5,x\n", 120002, 17,
         "bottom of zone 3 \"x\" is not a decimal number"},
        {"a short row in the middle",
         good.substr(0, good.find('\n', good.size() / 2) + 1) + "40000,1\n" +
             good.substr(good.find('\n', good.size() / 2) + 1),
         0, 0, "the row has 2 fields, the header has 7"},
        {"a blank before a field", good + "40000, 1,2,3,4,5,6\n", 0, 0, ""},
    };
    for (const auto& c : cases) {
        for (const int threads : {1, 4}) {
            const ZoneFileParse parse = ParseZoneFile(c.text, ErrorLimit::kReportAll, threads);
            const ZoneFileParse reference = ParseIrregularly(c.text);
            if (*c.message == '\0') {  // irregular but right: the same table
                EXPECT_THAT(parse.errors, testing::IsEmpty()) << c.what;
                EXPECT_EQ(parse.table.date_count(), reference.table.date_count()) << c.what;
                EXPECT_TRUE(parse.table.prices == reference.table.prices) << c.what;
                continue;
            }
            ASSERT_EQ(parse.errors.size(), 1u) << c.what;
            // Compares the whole message, where the smaller tests look for a part of it.
            EXPECT_EQ(parse.errors[0].message, c.message) << c.what;
            // Adds one for the comment line that ParseIrregularly puts in front.
            EXPECT_EQ(parse.errors[0].line + 1, reference.errors[0].line) << c.what;
            if (c.line != 0) {
                EXPECT_EQ(parse.errors[0].line, c.line) << c.what;
                EXPECT_EQ(parse.errors[0].column, c.column) << c.what;
            }
        }
    }
}

}  // namespace
}  // namespace bz::zone_reader
