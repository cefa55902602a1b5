/*
 * Runs calculation calls and last calls through the exported study function against a scripted
 * reader, and checks the platform's log, the instance's stored state and the chart's drawings. The
 * tests follow the life of an instance: bind the reader library once per process, open a zone set,
 * draw on bars that start a day, close on the last call. Since the log is shared and keeps
 * growing, many tests note its size and look only at the entries added after that point.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "reader/zone_reader_api.h"
#include "study/tests/study_harness.h"

namespace bz::study {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The path begins with a backslash and names no drive, so Windows resolves it against the current
// drive.
constexpr char kLoad[] = "LoadLibraryA(\\Brackmoor\\BRKZoneReader.dll)";
// One lookup entry for each name, in the table's order; comparing with ElementsAreArray therefore
// checks the order of the lookups as well as their presence.
const std::vector<std::string> kLookups = [] {
    std::vector<std::string> lookups;
    for (const char* name : reader::kEntryPointNames)
        lookups.push_back(std::string("GetProcAddress(") + name + ")");
    return lookups;
}();

// Takes the first list by value and appends to that copy, so calls can be nested and the shared
// kLookups stays unchanged.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using ReaderBindingTest = StudyTest;

// Both calls are for bar 0, so both open the zone set, but the load and the lookups appear only
// once. With a date count of 0 there is no date to ask for, and the log ends at the counts.
TEST_F(ReaderBindingTest, FirstCalculationLoadsOnceLooksUpInOrderAndOpens) {
    reader.open_results = {4};
    reader.date_count = 0;
    reader.zone_count = 2;
    SetBars({10.5});
    Calculate(0);
    Calculate(0);

    EXPECT_THAT(
        platform.log,
        ElementsAreArray(Concat(
            Concat({kLoad}, kLookups),
            {"QLXNewSlash(ann/secret/zones)", "QLXDateCount(4)", "QLXZoneCount(4)",
             // the second open closes the zone set still held
             "QLXDel(4)", "QLXNewSlash(ann/secret/zones)", "QLXDateCount(4)", "QLXZoneCount(4)"})));
    const auto& binding = reader::ProcessReaderBinding();
    EXPECT_TRUE(binding.LoadAttempted);
    EXPECT_TRUE(binding.Bound);
    EXPECT_NE(binding.ReaderModule, nullptr);
}

TEST_F(ReaderBindingTest, AMissingLibraryIsTriedOnceForTheWholeProcess) {
    platform.module = nullptr;
    // A marker value in every word: it must survive, as an unbound reader leaves the instance
    // storage untouched.
    for (auto& word : host.storage) word = 0x11;
    host_runtime::HostRecord other_chart;
    other_chart.sc.ChartNumber = 2;
    host.sc.HostSetting8 = 5;

    Calculate(0);
    Calculate(1);
    LastCall(1);
    // A second chart has its own record but shares the process-wide binding, so it must not cause
    // another load.
    other_chart.sc.BarIndex = 0;
    scsf_BrackmoorZones(&other_chart.sc);
    host.sc.IsDefaultsCall = 1;
    scsf_BrackmoorZones(&host.sc);
    platform.module = &platform;  // the file appears later: still not tried again
    Calculate(0);

    std::vector<std::string> loader_calls;
    for (const auto& call : platform.log) {
        // Drops the heap calls that the defaults call makes for its texts.
        if (call.rfind("Heap", 0) != 0) loader_calls.push_back(call);
    }
    EXPECT_THAT(loader_calls, ElementsAre(kLoad));
    EXPECT_TRUE(reader::ProcessReaderBinding().LoadAttempted);
    EXPECT_FALSE(reader::ProcessReaderBinding().Bound);
    for (auto word : host.storage) EXPECT_EQ(word, 0x11);
    EXPECT_EQ(host.sc.HostSetting8, 0) << "cleared even when the reader is not bound";
    EXPECT_EQ(host_runtime::Text(host.sc.StudyName), "BrackmoorZones") << "defaults still work";
}

TEST_F(ReaderBindingTest, ADefaultsCallNeverLoadsTheReader) {
    host.sc.IsDefaultsCall = 1;
    host.sc.IsLastCall = 1;
    scsf_BrackmoorZones(&host.sc);

    for (const auto& call : platform.log) EXPECT_EQ(call.rfind("Heap", 0), 0u) << call;
    EXPECT_FALSE(reader::ProcessReaderBinding().LoadAttempted);
}

// One missing entry point is enough to keep all the others from being called, whichever it is. The
// log then holds the load and the full set of lookups and nothing more, even after a second call.
TEST_F(ReaderBindingTest, ALibraryLackingAnEntryPointIsNeverCalled) {
    for (const char* missing : reader::kEntryPointNames) {
        // The binding outlives a call and records that loading was attempted; without this reset
        // the next missing name would not be tried at all.
        reader::ProcessReaderBinding() = {};
        platform.entry_points.clear();
        testkit::OfferReader(reader, platform, {missing});
        platform.log.clear();
        host.storage[0] = 0;
        Calculate(0);
        LastCall(3);

        EXPECT_THAT(platform.log, ElementsAreArray(Concat({kLoad}, kLookups))) << missing;
        // Bound is true here although a name was not found, so it alone does not mean that the
        // reader can be called.
        EXPECT_TRUE(reader::ProcessReaderBinding().Bound);
        EXPECT_EQ(host.storage[0], 0) << missing;
    }
}

using OpenStep = StudyTest;

TEST_F(OpenStep, StoresTheHandleAndCountsAsTheReaderReturnedThem) {
    reader.open_results = {9};
    reader.date_count = -2;
    reader.zone_count = 7;
    for (auto& word : host.storage) word = 0x33;
    // Word 0 holds Initialized. Clearing it makes this a new instance, which opens even though bar
    // 5 is not below one.
    host.storage[0] = 0;
    Calculate(5);

    EXPECT_EQ(State().Initialized, 1);
    EXPECT_EQ(State().OpenFailed, 0);
    EXPECT_EQ(State().ReaderHandle, 9);
    // A negative count is stored as it came, so code that uses the counts must cope with one.
    EXPECT_EQ(State().DateCount, -2);
    EXPECT_EQ(State().ZoneCount, 7);
    EXPECT_EQ(State().Reserved, 0);
    EXPECT_EQ(host.storage[6], 0x33) << "nothing past the six integers is written";
}

TEST_F(OpenStep, TheTextIsCutTo255CharactersAndAMissingTextIsEmpty) {
    // 100 + 1 + 199 + 2 makes 302 characters, so the cut falls inside the run of p: the reader
    // receives 100 u, the slash and 154 p.
    const std::string long_text = std::string(100, 'u') + "/" + std::string(199, 'p') + "/z";
    const struct {
        std::string input;
        bool missing;
        std::string received;
    } cases[] = {
        {long_text, false, long_text.substr(0, 255)},
        {std::string(255, 'x'), false, std::string(255, 'x')},
        {std::string(256, 'y'), false, std::string(255, 'y')},
        {"", false, ""},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        SetText(c.input.c_str());
        if (c.missing) host.sc.TextInput.Text = nullptr;
        reader.texts.clear();
        // Bar 0 opens on every call, so each case sends its text to the reader without a new
        // instance.
        Calculate(0);
        ASSERT_EQ(reader.texts.size(), 1u);
        EXPECT_EQ(reader.texts[0], c.received) << c.input.size();
        host.sc.TextInput.Text = host.sc.TextInput.EmptyText;
    }
}

// The first call opens set 3 because the instance is new. Bars 2 and 1 keep it, then bars -4 and 0
// each close the held set and open the next, 5 and then 6.
TEST_F(OpenStep, OpensOnlyForANewInstanceOrABarBelowOne) {
    reader.open_results = {3, 5, 6};
    SetBars({1.0, 1.1, 1.2});
    Calculate(1);  // a new instance opens whatever the bar
    Calculate(2);
    Calculate(1);
    EXPECT_EQ(reader.texts.size(), 1u);
    Calculate(-4);
    Calculate(0);

    EXPECT_EQ(reader.texts.size(), 3u);
    EXPECT_EQ(State().ReaderHandle, 6);
    EXPECT_EQ(reader.open_handles, 1) << "each earlier zone set was closed before the next open";
}

// A handle of 0 means that the open failed: the counts are stored as 0 without asking the reader.
// Bar 7 goes from day 7 to day 8 and would otherwise be a bar to draw on, so only OpenFailed holds
// it back. Bar 0 then opens set 2 and draws.
TEST_F(OpenStep, AFailedOpenDrawsNothingAndIsRetriedOnlyFromABarBelowOne) {
    reader.open_results = {0, 2};
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {1.0};
    SetBars({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0});
    Calculate(0);
    EXPECT_THAT(platform.log, ElementsAreArray(Concat(Concat({kLoad}, kLookups),
                                                      {"QLXNewSlash(ann/secret/zones)"})));
    EXPECT_EQ(State().OpenFailed, 1);
    EXPECT_EQ(State().ReaderHandle, 0);
    EXPECT_EQ(State().DateCount, 0);
    EXPECT_EQ(State().ZoneCount, 0);

    const std::size_t before = platform.log.size();
    Calculate(7);  // a new day, but the open failed: no reopen, no drawing
    EXPECT_THAT(LogFrom(before), IsEmpty());

    Calculate(0);
    EXPECT_EQ(State().OpenFailed, 0);
    EXPECT_EQ(State().ReaderHandle, 2);
    EXPECT_EQ(chart.drawings.size(), 1u);
}

using LastCallTest = StudyTest;

TEST_F(LastCallTest, ClosesTheHeldHandleAndLeavesTheInstanceClosed) {
    reader.open_results = {8};
    reader.date_count = 4;
    reader.zone_count = 3;
    Calculate(0);
    const std::size_t before = platform.log.size();
    // Bar 12 is not below one, so the call closes the held set without opening another first.
    LastCall(12);

    EXPECT_THAT(LogFrom(before), ElementsAre("QLXDel(8)"));
    EXPECT_EQ(State().Initialized, 0);
    // The handle becomes -1 after the close, so a later open does not close the same set again.
    EXPECT_EQ(State().ReaderHandle, -1);
    EXPECT_EQ(State().DateCount, 4) << "kept until the next open";
    EXPECT_EQ(State().ZoneCount, 3);
    EXPECT_EQ(reader.open_handles, 0);
}

// The close depends on the handle's sign, not on OpenFailed: 0 is passed to QLXDel and replaced by
// -1, while -3 is neither closed nor replaced.
TEST_F(LastCallTest, AfterAFailedOpenCloses0ButNoNegativeHandle) {
    const struct {
        reader::ReaderHandle failed;
        std::vector<std::string> last_call;
        std::int32_t handle_after;
    } cases[] = {
        {0, {"QLXDel(0)"}, -1},
        {-3, {}, -3},
    };
    for (const auto& c : cases) {
        // Makes the instance new again for each case; the opening call comes before the log
        // position is taken, so only the last call's entries are compared.
        host.storage[0] = 0;
        reader.open_results = {c.failed};
        Calculate(0);
        const std::size_t before = platform.log.size();
        LastCall(4);

        EXPECT_THAT(LogFrom(before), ElementsAreArray(c.last_call)) << c.failed;
        EXPECT_EQ(State().ReaderHandle, c.handle_after);
        EXPECT_EQ(State().Initialized, 0);
        EXPECT_EQ(State().OpenFailed, 1);
    }
}

// The last call runs the open step before it closes, so an instance that holds nothing still opens
// a set and releases it at once.
TEST_F(LastCallTest, ToAClosedInstanceOpensAndClosesInOneCall) {
    reader.open_results = {5};
    LastCall(3);
    EXPECT_THAT(platform.log,
                ElementsAreArray(Concat(Concat({kLoad}, kLookups),
                                        {"QLXNewSlash(ann/secret/zones)", "QLXDateCount(5)",
                                         "QLXZoneCount(5)", "QLXDel(5)"})));
    EXPECT_EQ(State().Initialized, 0);
    EXPECT_EQ(State().ReaderHandle, -1);

    // Next call after a last call opens anew.
    Calculate(9);
    EXPECT_EQ(reader.texts.size(), 2u);
    EXPECT_EQ(State().Initialized, 1);
}

// Bar 0 makes the open step replace set 2 with set 3, and the last call then closes set 3, so
// neither handle is left open.
TEST_F(LastCallTest, AtBarZeroOfAnOpenInstanceClosesBothZoneSets) {
    reader.open_results = {2, 3};
    Calculate(4);
    const std::size_t before = platform.log.size();
    LastCall(0);

    EXPECT_THAT(LogFrom(before), ElementsAre("QLXDel(2)", "QLXNewSlash(ann/secret/zones)",
                                             "QLXDateCount(3)", "QLXZoneCount(3)", "QLXDel(3)"));
    EXPECT_EQ(reader.open_handles, 0);
}

TEST_F(LastCallTest, WithBothFlagsSetItIsADefaultsCallAndClosesNothing) {
    reader.open_results = {2};
    Calculate(0);
    // A copy of the state, not a reference into the storage, so the comparison below can detect a
    // change.
    const ZoneState before = State();
    const std::size_t calls = platform.log.size();
    host.sc.IsDefaultsCall = 1;
    host.sc.IsLastCall = 1;
    scsf_BrackmoorZones(&host.sc);

    for (const auto& call : LogFrom(calls)) EXPECT_EQ(call.rfind("Heap", 0), 0u) << call;
    EXPECT_EQ(std::memcmp(&State(), &before, sizeof before), 0);
}

// One row of the gate's table: the bars' date-times, the bar calculated, and whether that bar may
// draw.
struct GateCase {
    const char* what;
    std::vector<double> bars;
    std::int32_t bar_index;
    bool draws;
};

class DayGate : public StudyTest, public testing::WithParamInterface<GateCase> {};

TEST_P(DayGate, LetsThroughTheFirstBarAndEveryBarThatStartsADay) {
    const GateCase& c = GetParam();
    reader.date_count = 1;
    reader.zone_count = 1;
    SetBars(c.bars);
    // The date count is read when the set is opened, so it has to be set before this call.
    Calculate(c.bar_index);  // a new instance opens first, whatever the bar
    // The bar's own day must also be a reader date for a drawing to show the gate let it through.
    const double bar_time =
        c.bars.empty() ? 0.0 : c.bars[std::min<std::size_t>(c.bar_index, c.bars.size() - 1)];
    reader.dates = {std::floor(bar_time)};
    const std::size_t before = platform.log.size();
    Calculate(c.bar_index);

    std::vector<std::string> date_calls;
    for (const auto& call : LogFrom(before)) {
        // The opening parenthesis matters: without it QLXDateCount entries would match too, and
        // bar 0 logs one when it reopens.
        if (call.rfind("QLXDate(", 0) == 0) date_calls.push_back(call);
    }
    EXPECT_EQ(date_calls,
              c.draws ? std::vector<std::string>{"QLXDate(1,0)"} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(chart.drawings.size(), c.draws ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayGate,
    testing::Values(GateCase{"7.999 then 8.0 starts a day", {0, 0, 0, 0, 7.999, 8.0}, 5, true},
                    GateCase{"8.0 then 8.75 is the same day", {0, 0, 0, 0, 0, 8.0, 8.75}, 6, false},
                    GateCase{"an earlier day does not start one", {9.5, 8.25}, 1, false},
                    GateCase{"-0.25 lies in day -1", {-0.25, 0.0}, 1, true},
                    GateCase{"-1.0 to -0.25 is one day", {-1.0, -0.25}, 1, false},
                    GateCase{"bar 0 always", {5.0, 5.5}, 0, true},
                    GateCase{"missing date-times: bar 0", {}, 0, true},
                    GateCase{"missing date-times: later bars", {}, 3, false}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::to_string(info.index); });

// With a count of 1 both lookups return inputs[0], so the real 0.5 serves as colour and as
// adjustment. It raises the zone's price from 100 to 100.5.
TEST_F(StudyTest, ColourAndAdjustmentComeFromTheOneInputThereIs) {
    host.sc.Inputs.Count = 1;
    host::SetInputReal(host.inputs[0], host::kValueTypeReal, 0.5f);
    reader.date_count = 1;
    reader.zone_count = 1;
    reader.dates = {3.0};
    SetBars({3.25});
    Calculate(0);

    ASSERT_EQ(chart.drawings.size(), 1u);
    EXPECT_EQ(chart.drawings[0].request.FirstPrice, 100.5f);
    // The value is converted, not reinterpreted: the bits of 0.5f taken as an integer would be
    // 1056964608.
    EXPECT_EQ(chart.drawings[0].request.FirstColor, 0u) << "the real 0.5 read as an integer";
}

}  // namespace
}  // namespace bz::study
