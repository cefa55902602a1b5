#include "standins/chart_host/run/chart_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "host/host_array.h"
#include "platform/platform.h"
#include "standins/chart_host/outputs/json_report.h"
#include "standins/host_runtime/study_library.h"

namespace bz::chart_host {
namespace {

// Two days of bars: `first` bars on day 45355, the rest on day 45356.
Bars TwoDays(int first, int second) {
    Bars bars;
    for (int i = 0; i < first + second; ++i) {
        bars.date_times.push_back((i < first ? 45355.4 : 45356.4) + i / 1440.0);
        bars.open.push_back(100);
        bars.high.push_back(101);
        bars.low.push_back(99);
        bars.close.push_back(100);
        bars.volume.push_back(0);
    }
    return bars;
}

// The fixture study, loaded as a host loads a study library: by path, its exports by name.
class FixtureStudy : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(host_runtime::LoadStudyLibrary(BRK_FIXTURE_STUDY, "DayMarks", library, error))
            << error;
        const platform::Calls& calls = platform::SystemCalls();
        platform::ModuleHandle module =
            calls.LoadLibraryA(host_runtime::LoaderPath(BRK_FIXTURE_STUDY).c_str());
        call_log =
            reinterpret_cast<const char* (*)()>(calls.GetProcAddress(module, "fixture_CallLog"));
        clear_log = reinterpret_cast<void (*)()>(calls.GetProcAddress(module, "fixture_ClearLog"));
        ASSERT_NE(call_log, nullptr);
        ASSERT_NE(clear_log, nullptr);
    }
    void SetUp() override { clear_log(); }

    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        std::istringstream log(call_log());
        for (std::string call; log >> call;) calls.push_back(call);
        return calls;
    }
    static std::vector<std::int32_t> Numbers(const Chart& chart) {
        std::vector<std::int32_t> numbers;
        for (const auto& drawing : chart.drawings.drawings()) {
            if (drawing.owner != kNoStudyInstance) numbers.push_back(drawing.record.drawing_number);
        }
        return numbers;
    }

    static inline host_runtime::StudyLibrary library;
    static inline const char* (*call_log)() = nullptr;
    static inline void (*clear_log)() = nullptr;
};

TEST_F(FixtureStudy, IsDrivenWithDefaultsThenEveryBarFromZeroThenTheLastCall) {
    ChartSession session(library.study);
    Chart& chart = session.AddChart("a.csv", TwoDays(2, 2));
    StudyInstance& instance = session.AddInstance(chart);
    session.Run(0);

    // Each calculation call sees the instance's storage as the one before left it (first
    // integer 0 when new); no call finds what an earlier one wrote into the members of its record
    // that the host sets for every call.
    const std::vector<std::string> expected = {"d1",       "c1:0:0:1", "c1:1:1:1",
                                               "c1:2:1:1", "c1:3:1:1", "l1:3:1:1"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(instance.study_name, "DayMarks");
    EXPECT_EQ(instance.text_input_name, "User/Password/ZoneFile");
    EXPECT_EQ(instance.TextInput(), "fixture/hunter2/zones");
    EXPECT_EQ(std::string(host::HostStringText(instance.inputs[0].Name)), "MarkColor");

    // One mark at bar 0 and one where the second day begins, as the study asked.
    ASSERT_EQ(session.requests().size(), 2u);
    EXPECT_EQ(session.requests()[1].bar, 2);
    EXPECT_EQ(session.requests()[1].record.first_date_time, 45356);
    EXPECT_EQ(chart.drawings.drawings().size(), 2u);
}

TEST_F(FixtureStudy, GivesEachInstanceItsOwnStorageAndInputs) {
    ChartSession session(library.study);
    Chart& one = session.AddChart("a.csv", TwoDays(1, 1));
    Chart& two = session.AddChart("b.csv", TwoDays(1, 1));
    InstanceSettings coloured;
    coloured.inputs[study::kColorInput] = 0x00FF00u;
    coloured.inputs[study::kAdjustmentInput] = 0.5f;
    session.AddInstance(one, coloured);
    InstanceSettings with_login;
    with_login.text_input = "u/p/z";
    session.AddInstance(one, with_login);
    session.AddInstance(two);
    session.Run(0);

    const std::vector<std::string> expected = {
        "d1",       "d1",       "d2",                    // defaults calls, chart by chart
        "c1:0:0:1", "c1:1:1:1", "c1:0:0:2", "c1:1:1:2",  // two instances on chart 1
        "c2:0:0:3", "c2:1:1:3",                          // and one on chart 2
        "l1:1:1:1", "l1:1:1:2", "l2:1:1:3"};
    EXPECT_EQ(Calls(), expected);
    const auto& requests = session.requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].record.first_color, 0x00FF00u);
    EXPECT_EQ(requests[0].record.first_price, 101.5f);
    EXPECT_EQ(requests[2].record.first_color, 255u);
    EXPECT_EQ(requests[2].record.first_price, 101.0f);
    EXPECT_EQ(one.instances[1]->TextInput(), "u/p/z");
    // Drawing numbers rise across the charts: the study counts for the whole process.
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_GT(requests[i].record.drawing_number, requests[i - 1].record.drawing_number);
    }
    EXPECT_EQ(requests[4].record.chart_number, 2);
    EXPECT_EQ(session.ZonesOnCharts(), 6u);
}

TEST_F(FixtureStudy, ARecalculationDropsTheInstancesEarlierDrawingsFirst) {
    ChartSession session(library.study);
    Chart& chart = session.AddChart("a.csv", TwoDays(3, 3), {5, 6});
    session.AddInstance(chart);
    session.AddInstance(chart);
    session.Run(2);

    EXPECT_EQ(session.requests().size(), 2u * 2 * 3);
    for (const auto& request : session.requests()) EXPECT_EQ(request.RefusalText(), "");
    // Each instance has its last calculation's two marks; the foreign numbers stay taken.
    EXPECT_EQ(session.ZonesOnCharts(), 4u);
    EXPECT_TRUE(chart.drawings.Exists(5));
    EXPECT_TRUE(chart.drawings.Exists(6));
    const std::vector<std::int32_t> numbers = Numbers(chart);
    for (const auto& request : session.requests()) {
        const bool kept = std::find(numbers.begin(), numbers.end(),
                                    request.record.drawing_number) != numbers.end();
        EXPECT_EQ(kept, request.calculation == 3) << request.record.drawing_number;
        EXPECT_NE(request.record.drawing_number, 5);
        EXPECT_NE(request.record.drawing_number, 6);
    }
}

TEST_F(FixtureStudy, AnInstanceRemovedPartWayGetsItsLastCallThereAndLosesItsDrawings) {
    ChartSession session(library.study);
    Chart& chart = session.AddChart("a.csv", TwoDays(2, 2));
    InstanceSettings removed;
    removed.remove_after_bar = 2;
    session.AddInstance(chart, removed);
    session.AddInstance(chart);
    session.Run(1);

    std::vector<std::string> first_instance;
    for (const std::string& call : Calls()) {
        if (call.size() > 2 && call.back() == '1' && call[call.size() - 2] == ':') {
            first_instance.push_back(call);
        }
    }
    const std::vector<std::string> expected = {"c1:0:0:1", "c1:1:1:1", "c1:2:1:1", "l1:2:1:1"};
    EXPECT_EQ(first_instance, expected);
    EXPECT_TRUE(chart.instances[0]->removed);
    EXPECT_EQ(session.ZonesOnCharts(), 2u);  // the second instance's marks only
    for (const auto& drawing : chart.drawings.drawings()) EXPECT_EQ(drawing.owner, 2);
}

TEST_F(FixtureStudy, RequestsTheChartRefusesAreLoggedAndNotKept) {
    const struct {
        const char* text_input;
        const char* refusal;
        bool readable;
    } cases[] = {
        {"u/wrong-size/z", "RecordSize 12 is not the record's size", false},
        {"u/wrong-version/z", "RecordVersion 1 is not 1764", true},
        {"u/wrong-chart/z", "ChartNumber 101 is not this chart", true},
    };
    for (const auto& c : cases) {
        ChartSession session(library.study);
        Chart& chart = session.AddChart("a.csv", TwoDays(1, 1));
        InstanceSettings settings;
        settings.text_input = c.text_input;
        session.AddInstance(chart, settings);
        session.Run(0);
        ASSERT_EQ(session.requests().size(), 2u) << c.text_input;
        EXPECT_EQ(session.requests()[0].RefusalText(), c.refusal);
        EXPECT_EQ(session.requests()[0].readable, c.readable);
        EXPECT_TRUE(chart.drawings.drawings().empty());
    }
}

TEST_F(FixtureStudy, NumbersInUseOnTheChartAreAnsweredByDrawingExists) {
    ChartSession session(library.study);
    Chart& one = session.AddChart("a.csv", TwoDays(1, 0));
    Chart& two = session.AddChart("b.csv", TwoDays(1, 0));
    session.AddInstance(one);
    session.AddInstance(two);
    session.Run(0);
    const std::int32_t first = session.requests()[0].record.drawing_number;

    // The same study library again: its counter goes on from `first`. Numbers first + 1 and
    // first + 2 are in use on the first chart, so its mark skips them.
    ChartSession next(library.study);
    Chart& busy = next.AddChart("a.csv", TwoDays(1, 0), {first + 1, first + 2, first + 5});
    next.AddInstance(busy);
    next.Run(0);
    ASSERT_EQ(next.requests().size(), 1u);
    EXPECT_EQ(next.requests()[0].RefusalText(), "");
    EXPECT_GT(next.requests()[0].record.drawing_number, first + 2);
    EXPECT_EQ(two.drawings.drawings().size(), 1u);
}

// Enough requests for the report to make their text in parts, on more than one thread where the
// processors allow: the pieces join to the whole text, which lists every request once, in order.
TEST_F(FixtureStudy, TheReportOfManyRequestsIsMadeInPiecesThatJoinToTheWholeText) {
    constexpr int kDays = 20000;
    ChartSession session(library.study);
    Bars bars;
    for (int day = 0; day < kDays; ++day) {  // one bar a day: a mark for each
        bars.date_times.push_back(40000.5 + day);
        bars.open.push_back(100);
        bars.high.push_back(101);
        bars.low.push_back(99);
        bars.close.push_back(100);
        bars.volume.push_back(0);
    }
    Chart& chart = session.AddChart("a.csv", std::move(bars));
    session.AddInstance(chart);
    session.Run(0);
    ASSERT_EQ(session.requests().size(), static_cast<std::size_t>(kDays));

    const LibraryIdentity identity{"Fixture", 1764, "DayMarks"};
    std::vector<std::string> pieces;
    WriteDrawingReportJson(identity, session,
                           [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string joined;
    for (const std::string& piece : pieces) {
        joined += piece;
        EXPECT_LT(piece.size(), 1024u * 1024);
    }
    EXPECT_GT(pieces.size(), 2u);
    EXPECT_EQ(joined, DrawingReportJson(identity, session));
    const nlohmann::json report = nlohmann::json::parse(joined);
    ASSERT_EQ(report["requests"].size(), static_cast<std::size_t>(kDays));
    for (int day = 0; day < kDays; ++day) {
        ASSERT_EQ(report["requests"][static_cast<std::size_t>(day)]["bar"], day);
    }
}

// A study of the test's own that notes what each call shows it: the bar, the count of
// date-times in its record and the bar's date-time as a study reads it.
struct CallSeen {
    bool last;
    std::int32_t bar;
    std::int32_t count;
    double date_time;
};
std::vector<CallSeen> calls_seen;
std::atomic<std::size_t> calls_made = 0;  // for another thread to wait on

void NotingStudy(host::StudyInterface* sc) {
    if (sc->IsDefaultsCall != 0) return;
    calls_seen.push_back({sc->IsLastCall != 0, sc->BarIndex, sc->BarDateTimes.Count,
                          host::HostArrayElement(sc->BarDateTimes, sc->BarIndex)});
    ++calls_made;
}

void ForgetCalls() {
    calls_seen.clear();
    calls_made = 0;
}

// The noting study, with the calls seen so far forgotten, on a chart whose bars are yet to come.
struct ArrivingChart {
    ArrivingChart() {
        ForgetCalls();
        chart.arriving = &arriving;
        session.AddInstance(chart);
    }
    ChartSession session{NotingStudy};
    Chart& chart = session.AddChart("a.csv", Bars{});
    ArrivingBars arriving;
};

// A chart whose bars come in runs from another thread, as a file's rows come while it is read,
// moving twice on the way: the study is called on every bar in turn, each call showing the rows
// come so far, then calculated again on them all. When the reading fails, the calculation stops
// at the last row that came, and the calls after it show no bars.
TEST(ChartSession, CalculatesOnBarsAsTheyArrive) {
    const Bars all = TwoDays(40, 60);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the reading fails after 56 bars" : "the whole file");
        ArrivingChart arriving_chart;
        ChartSession& session = arriving_chart.session;
        Chart& chart = arriving_chart.chart;
        ArrivingBars& arriving = arriving_chart.arriving;
        std::thread reading([&] {
            std::vector<double> rows;
            rows.reserve(30);
            for (std::size_t from = 0; from < all.size(); from += 7) {
                if (fails && from > 50) {
                    // Once the rows that came are calculated: a failure takes them all away.
                    while (calls_made < from) std::this_thread::yield();
                    arriving.Fail();
                    return;
                }
                const std::size_t to = std::min(from + 7, all.size());
                std::unique_lock<standins::Mutex> hold;
                if (to > rows.capacity()) hold = arriving.HoldWhileMoving();
                rows.insert(rows.end(), all.date_times.begin() + static_cast<std::ptrdiff_t>(from),
                            all.date_times.begin() + static_cast<std::ptrdiff_t>(to));
                arriving.Publish(rows.data(), rows.size());
            }
            const std::unique_lock<standins::Mutex> hold = arriving.HoldWhileMoving();
            chart.bars = all;
            arriving.End(chart.bars.date_times.data(), chart.bars.size());
        });
        session.Run(1);
        reading.join();

        const std::int32_t bars = fails ? 56 : 100;
        std::size_t call = 0;
        for (int calculation = 1; calculation <= (fails ? 1 : 2); ++calculation) {
            for (std::int32_t bar = 0; bar < bars; ++bar, ++call) {
                ASSERT_LT(call, calls_seen.size());
                const CallSeen& seen = calls_seen[call];
                EXPECT_FALSE(seen.last);
                EXPECT_EQ(seen.bar, bar);
                EXPECT_GT(seen.count, bar);
                EXPECT_LE(seen.count, bars);
                if (calculation == 2) {
                    EXPECT_EQ(seen.count, bars);
                }
                EXPECT_EQ(seen.date_time, all.date_times[static_cast<std::size_t>(bar)]);
            }
        }
        ASSERT_EQ(calls_seen.size(), call + 1);
        EXPECT_TRUE(calls_seen.back().last);
        EXPECT_EQ(calls_seen.back().bar, fails ? 0 : 99);
        EXPECT_EQ(calls_seen.back().count, fails ? 0 : 100);
    }
}

// A run stopped from another thread makes no more calculations and ends with the last calls.
TEST(ChartSession, AStoppedRunGoesOnToTheLastCalls) {
    ArrivingChart arriving_chart;
    ChartSession& session = arriving_chart.session;
    ArrivingBars& arriving = arriving_chart.arriving;
    session.AddInstance(session.AddChart("b.csv", TwoDays(3, 3)));
    const std::vector<double> rows = {45355.5, 45355.6};
    std::thread stopping([&] {
        arriving.Publish(rows.data(), rows.size());
        while (calls_made < 2) std::this_thread::yield();
        session.Stop();
        arriving.Fail();
    });
    session.Run(3);
    stopping.join();
    // Two calculation calls on the first chart, none on the second; each instance's last call.
    ASSERT_EQ(calls_seen.size(), 4u);
    EXPECT_FALSE(calls_seen[1].last);
    EXPECT_TRUE(calls_seen[2].last);
    EXPECT_EQ(calls_seen[2].count, 0);
    EXPECT_TRUE(calls_seen[3].last);
    EXPECT_EQ(calls_seen[3].count, 6);
}

}  // namespace
}  // namespace bz::chart_host
