#include "standins/check/contract_cases.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>

#include "host/drawing_request.h"
#include "host/host_string.h"
#include "platform/platform.h"
#include "standins/chart_host/login_mask.h"
#include "standins/check/expectations.h"
#include "study/identity.h"
#include "study/inputs.h"

namespace bz::check {
namespace {

using host::StudyInput;
using host::StudyInterface;

constexpr char kLogin[] = "ann/secret/es";

// The reader calls of one kind, e.g. every "QLXZoneTop(...)" line.
std::vector<std::string> CallsOf(const std::vector<std::string>& log, const std::string& entry) {
    std::vector<std::string> calls;
    for (const std::string& line : log)
        if (line.rfind(entry + "(", 0) == 0) calls.push_back(line);
    return calls;
}

// Scripts the reader or says why the case cannot go on.
#define SCRIPT_OR_FAIL(host, script)                                     \
    do {                                                                 \
        std::string script_error;                                        \
        if (!(host).Script((script), script_error))                      \
            return Failed("the scripted reader in place", script_error); \
    } while (0)

StudyInstance& Instance(CaseHost& host, std::int32_t chart, const char* login,
                        std::vector<double> bars) {
    StudyInstance& instance = host.AddInstance(chart);
    host::AssignHostString(instance.record.sc.TextInput, login);
    instance.bar_times = std::move(bars);
    return instance;
}

Verdict ExportsAndIdentity(CaseHost& host) {
    const platform::Calls& system = platform::SystemCalls();
    platform::ModuleHandle module =
        system.LoadLibraryA(chart_host::LoaderPath(host.study_path).c_str());
    Expectations expect;
    auto name = reinterpret_cast<const char* (*)()>(system.GetProcAddress(module, "scdll_DLLName"));
    auto version =
        reinterpret_cast<std::int32_t (*)()>(system.GetProcAddress(module, "scdll_DLLVersion"));
    const bool study = system.GetProcAddress(module, "scsf_BrackmoorZones") != nullptr;
    expect.Equal("exports scdll_DLLName, scdll_DLLVersion, scsf_BrackmoorZones", true,
                 name != nullptr && version != nullptr && study);
    if (name == nullptr || version == nullptr) return expect.Result();
    const char* first = name();
    expect.Equal("scdll_DLLName", study::kLibraryName, first != nullptr ? first : "(null)");
    expect.Equal("scdll_DLLName gives the same text each call", true, name() == first);
    expect.Equal("scdll_DLLVersion", study::kLibraryVersion, version());
    expect.Equal("scdll_DLLVersion on a second call", study::kLibraryVersion, version());
    return expect.Result();
}

// The byte ranges of the record that a defaults call may write.
bool DefaultsMayWrite(std::size_t at) {
    const std::pair<std::size_t, std::size_t> members[] = {
        {offsetof(StudyInterface, StudyName), sizeof(host::HostString)},
        {offsetof(StudyInterface, StudyTitle), sizeof(host::HostString)},
        {offsetof(StudyInterface, TextInputName), sizeof(host::HostString)},
        {offsetof(StudyInterface, TextInput), sizeof(host::HostString)},
        {offsetof(StudyInterface, HostSetting4), 4},
        {offsetof(StudyInterface, HostSetting16), 4},
        {offsetof(StudyInterface, HostSetting20), 4},
        {offsetof(StudyInterface, HostSetting1312), 4},
    };
    for (const auto& [start, size] : members)
        if (at >= start && at < start + size) return true;
    return false;
}

void ExpectInput(Expectations& expect, const std::string& which, const StudyInput& input,
                 const char* label, std::uint8_t type, std::uint32_t value) {
    expect.Equal(which + " label", label, testkit::Text(input.Name));
    expect.Equal(which + " type", std::int32_t{type}, std::int32_t{input.ValueType});
    expect.Equal(which + " value", value, input.Value);
}

Verdict DefaultsCall(CaseHost& host) {
    StudyInstance& instance = host.AddInstance(1, false);
    StudyInterface& sc = instance.record.sc;
    sc.HostSetting4 = sc.HostSetting8 = sc.HostSetting16 = sc.HostSetting20 = 77;
    sc.HostSetting1312 = 77;
    std::memset(sc.HostReserved, 0x5a, sizeof sc.HostReserved);
    sc.BarIndex = 5;
    for (std::int32_t& word : instance.record.storage) word = 0x11;
    std::vector<unsigned char> before(sizeof sc);
    std::memcpy(before.data(), &sc, sizeof sc);
    const std::vector<std::int32_t> storage(std::begin(instance.record.storage),
                                            std::end(instance.record.storage));

    host.Defaults(instance);
    Expectations expect;
    expect.Equal("StudyName", study::kStudyName, testkit::Text(sc.StudyName));
    expect.Equal("StudyTitle", study::kStudyName, testkit::Text(sc.StudyTitle));
    expect.Equal("TextInputName", study::kTextInputLabel, testkit::Text(sc.TextInputName));
    // The default login carries a password: compared whole, shown masked.
    const std::string login = testkit::Text(sc.TextInput);
    if (login != BRK_DEFAULT_LOGIN) {
        const std::string expected = chart_host::MaskLogin(BRK_DEFAULT_LOGIN);
        const std::string seen = chart_host::MaskLogin(login);
        expect.Add("TextInput (passwords masked)", ToText(expected),
                   ToText(seen) + (seen == expected ? " (the password differs)" : ""));
    }
    ExpectInput(expect, "input 0", instance.record.inputs[0],
                study::kInputs[study::kColorInput].label, host::kValueTypeColor, 255u);
    ExpectInput(expect, "input 1", instance.record.inputs[1],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    expect.Equal("settings at bytes 4, 16, 20, 1312", std::vector<std::int32_t>{0, 0, 0, 1},
                 std::vector<std::int32_t>{sc.HostSetting4, sc.HostSetting16, sc.HostSetting20,
                                           sc.HostSetting1312});
    std::vector<std::int32_t> changed;
    const auto* after = reinterpret_cast<const unsigned char*>(&sc);
    for (std::size_t at = 0; at < sizeof sc; ++at)
        if (after[at] != before[at] && !DefaultsMayWrite(at))
            changed.push_back(static_cast<std::int32_t>(at));
    expect.Equal("other bytes of the record changed", std::vector<std::int32_t>{}, changed);
    expect.Equal("instance storage", storage,
                 std::vector<std::int32_t>(std::begin(instance.record.storage),
                                           std::end(instance.record.storage)));
    expect.Equal("reader library loaded", false, ReaderLibraryLoaded());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    return expect.Result();
}

Verdict ReaderLoadedLazily(CaseHost& host) {
    Expectations expect;
    expect.Equal("reader library loaded with the study library", false, ReaderLibraryLoaded());
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Defaults(instance);
    expect.Equal("reader library loaded by defaults calls", false, ReaderLibraryLoaded());
    host.Calculate(instance, 0);
    expect.Equal("reader library loaded by the first calculation", true, ReaderLibraryLoaded());
    return expect.Result();
}

// A calculation at bar 0 on day 10 with one zone 100/99 drawn in the colour and shifted by the
// adjustment that the host's readings of `colour` and `adjustment` give.
void ExpectOneZoneDrawn(Expectations& expect, const CaseHost& host, std::uint32_t colour,
                        float adjustment) {
    expect.Equal("drawings", std::int32_t{1},
                 static_cast<std::int32_t>(host.chart.drawings.size()));
    if (host.chart.drawings.size() != 1) return;
    const host::DrawingRequest& drawn = host.chart.drawings[0].request;
    expect.Equal("colour", colour, drawn.FirstColor);
    expect.Equal("top", static_cast<double>(static_cast<float>(100.0 + adjustment)),
                 static_cast<double>(drawn.FirstPrice));
}

Verdict InputsOneElement(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = host.AddInstance(1, false);
    instance.record.sc.Inputs.Count = 1;
    host::SetInputInteger(instance.record.inputs[1], 99, 1234);
    host.Defaults(instance);
    Expectations expect;
    ExpectInput(expect, "the one input", instance.record.inputs[0],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    ExpectInput(expect, "element 1, past the count", instance.record.inputs[1], "", 99, 1234u);
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, 7);
    host::AssignHostString(instance.record.sc.TextInput, kLogin);
    instance.bar_times = {10.5};
    host.Calculate(instance, 0);
    ExpectOneZoneDrawn(expect, host, 7u, 7.0f);
    return expect.Result();
}

Verdict InputsNone(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = host.AddInstance(1, false);
    instance.record.sc.Inputs.Count = 0;
    host.Defaults(instance);
    Expectations expect;
    ExpectInput(expect, "the default element", instance.record.sc.Inputs.Default,
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    ExpectInput(expect, "element 0", instance.record.inputs[0], "", 0, 0u);
    host::SetInputInteger(instance.record.sc.Inputs.Default, host::kValueTypeColor, 9);
    host::AssignHostString(instance.record.sc.TextInput, kLogin);
    instance.bar_times = {10.5};
    host.Calculate(instance, 0);
    ExpectOneZoneDrawn(expect, host, 9u, 9.0f);
    return expect.Result();
}

// A provide operation that counts its calls and supplies the inputs when `supply` is set.
struct LateInputs {
    host::HostArray<StudyInput>* array;
    StudyInput* data;
    bool supply;
    int calls;
};

void ProvideInputs(void* context) {
    auto& late = *static_cast<LateInputs*>(context);
    ++late.calls;
    if (late.supply) late.array->Data = late.data;
}

Verdict InputsProvidedLate(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = host.AddInstance(1, false);
    auto& inputs = instance.record.sc.Inputs;
    LateInputs late{&inputs, instance.record.inputs, true, 0};
    inputs.Data = nullptr;
    inputs.Provide = ProvideInputs;
    inputs.ProvideContext = &late;
    host.Defaults(instance);
    Expectations expect;
    expect.Equal("provide calls on a defaults call that gets the inputs", 1, late.calls);
    ExpectInput(expect, "input 0", instance.record.inputs[0],
                study::kInputs[study::kColorInput].label, host::kValueTypeColor, 255u);
    ExpectInput(expect, "input 1", instance.record.inputs[1],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));

    inputs.Data = nullptr;
    late.calls = 0;
    host::AssignHostString(instance.record.sc.TextInput, kLogin);
    instance.bar_times = {10.5};
    host.Calculate(instance, 0);
    expect.Equal("provide calls on a calculation call that gets the inputs", 1, late.calls);
    ExpectOneZoneDrawn(expect, host, 255u, 0.0f);

    inputs.Data = nullptr;
    late.supply = false;
    late.calls = 0;
    host.Defaults(instance);
    expect.Equal("provide calls when the inputs never come", 2, late.calls);
    ExpectInput(expect, "the default element", inputs.Default,
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    return expect.Result();
}

Verdict Setting8Cleared(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 10.6, 11.5});
    Expectations expect;
    std::vector<std::int32_t> after;
    for (std::int32_t bar = 0; bar < 3; ++bar) {
        instance.record.sc.HostSetting8 = 5;
        host.Calculate(instance, bar);
        after.push_back(instance.record.sc.HostSetting8);
    }
    instance.record.sc.HostSetting8 = 5;
    host.LastCall(instance, 2);
    after.push_back(instance.record.sc.HostSetting8);
    expect.Equal("byte 8 after calculations of bars 0, 1, 2 and the last call",
                 std::vector<std::int32_t>{0, 0, 0, 0}, after);
    instance.record.sc.HostSetting8 = 5;
    host.Defaults(instance);
    expect.Equal("byte 8 after a defaults call", 5, instance.record.sc.HostSetting8);
    return expect.Result();
}

Verdict ReaderAbsent(CaseHost& host) {
    namespace fs = std::filesystem;
    const fs::path folder = ReaderFolder(), away = ReaderFolder() + ".away";
    std::error_code error;
    fs::rename(folder, away, error);
    if (error) return Skipped("cannot move the reader away for the case: " + error.message());
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 10.6, 11.5});
    for (std::int32_t& word : instance.record.storage) word = 0;
    Expectations expect;
    instance.record.sc.HostSetting8 = 5;
    host.Calculate(instance, 0);
    expect.Equal("byte 8 without a reader", 0, instance.record.sc.HostSetting8);
    host.Calculate(instance, 1);
    fs::rename(away, folder, error);
    if (error) return Skipped("cannot put the reader back: " + error.message());
    host.Calculate(instance, 2);
    host.Calculate(instance, 0);
    host.LastCall(instance, 2);
    expect.Equal("reader loaded after it was put in place (a second load attempt)", false,
                 ReaderLibraryLoaded());
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 11.0}, 1));
    expect.Equal("reader calls", std::vector<std::string>{}, host.ReaderLog());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    expect.Equal("instance storage", std::vector<std::int32_t>(8, 0),
                 std::vector<std::int32_t>(std::begin(instance.record.storage),
                                           std::end(instance.record.storage)));
    return expect.Result();
}

Verdict OpensPerInstance(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({}, 1));
    const std::string long_text = "bob/" + std::string(296, 'p');
    StudyInstance& first = Instance(host, 1, kLogin, {10.5, 10.6});
    StudyInstance& second = Instance(host, 2, long_text.c_str(), {10.5, 10.6});
    StudyInstance& third = Instance(host, 1, "", {10.5, 10.6});
    for (StudyInstance* instance : {&first, &second, &third}) host.Calculate(*instance, 0);
    for (StudyInstance* instance : {&first, &second, &third}) host.Calculate(*instance, 1);
    for (StudyInstance* instance : {&first, &second, &third}) host.LastCall(*instance, 1);
    Expectations expect;
    expect.Equal("reader calls",
                 std::vector<std::string>{
                     std::string("QLXNewSlash(") + kLogin + ")", "QLXDateCount(1)",
                     "QLXZoneCount(1)", "QLXNewSlash(" + long_text.substr(0, 255) + ")",
                     "QLXDateCount(2)", "QLXZoneCount(2)", "QLXNewSlash()", "QLXDateCount(3)",
                     "QLXZoneCount(3)", "QLXDel(1)", "QLXDel(2)", "QLXDel(3)"},
                 host.ReaderLog());
    return expect.Result();
}

Verdict LastCallWithoutCalculation(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 10.6});
    host.LastCall(instance, 1);
    Expectations expect;
    expect.Equal("reader calls",
                 std::vector<std::string>{std::string("QLXNewSlash(") + kLogin + ")",
                                          "QLXDateCount(1)", "QLXZoneCount(1)", "QLXDel(1)"},
                 host.ReaderLog());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    expect.Equal("first integer of the storage (open made)", 0, instance.record.storage[0]);
    return expect.Result();
}

Verdict FailedOpens(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 1);
    script.open_result_count = 2;
    script.open_results[0] = 0;
    script.open_results[1] = -3;
    SCRIPT_OR_FAIL(host, script);
    std::vector<double> bars(10);
    std::iota(bars.begin(), bars.end(), 10.0);
    StudyInstance& zero = Instance(host, 1, "zero/pw/es", bars);
    StudyInstance& negative = Instance(host, 1, "negative/pw/es", bars);
    host.Calculate(zero, 0);
    host.Calculate(negative, 0);
    host.Calculate(zero, 7);
    host.Calculate(negative, 7);
    host.LastCall(zero, 9);
    host.LastCall(negative, 9);
    Expectations expect;
    expect.Equal("reader calls",
                 std::vector<std::string>{"QLXNewSlash(zero/pw/es)", "QLXNewSlash(negative/pw/es)",
                                          "QLXDel(0)"},
                 host.ReaderLog());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    expect.Equal("handle kept after a last call on the open that gave -3", -3,
                 negative.record.storage[2]);
    return expect.Result();
}

// The bars at which the study looked for zones: those at which it asked the reader for a date.
std::vector<std::int32_t> BarsThatLooked(CaseHost& host, StudyInstance& instance) {
    std::vector<std::int32_t> bars;
    std::size_t dates_before = 0;
    for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(instance.bar_times.size()); ++bar) {
        host.Calculate(instance, bar);
        const std::size_t dates = CallsOf(host.ReaderLog(), "QLXDate").size();
        if (dates > dates_before) bars.push_back(bar);
        dates_before = dates;
    }
    return bars;
}

Verdict DayGate(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({1000.0}, 1));
    // 7.999 then 8.0: a new day; 8.0 then 8.75: not; an earlier day: not; -0.25 is day -1, so
    // 0.25 after it starts day 0.
    StudyInstance& instance =
        Instance(host, 1, kLogin, {7.5, 7.6, 7.999, 8.0, 8.75, 7.5, 8.5, -0.25, 0.25});
    Expectations expect;
    expect.Equal(
        "bars of date-times 7.5, 7.6, 7.999, 8.0, 8.75, 7.5, 8.5, -0.25, 0.25 that start "
        "a day",
        std::vector<std::int32_t>{0, 3, 6, 8}, BarsThatLooked(host, instance));
    return expect.Result();
}

// The date indices whose zones were asked for, by the bar that asked.
std::map<std::int32_t, std::set<std::int32_t>> DatesDrawnByBar(CaseHost& host,
                                                               StudyInstance& instance) {
    std::map<std::int32_t, std::set<std::int32_t>> drawn;
    std::size_t seen = 0;
    for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(instance.bar_times.size()); ++bar) {
        host.Calculate(instance, bar);
        const std::vector<std::string> tops = CallsOf(host.ReaderLog(), "QLXZoneTop");
        for (; seen < tops.size(); ++seen) {
            // QLXZoneTop(handle,date,zone)
            const std::string& call = tops[seen];
            const std::size_t first = call.find(','), second = call.find(',', first + 1);
            drawn[bar].insert(std::stoi(call.substr(first + 1, second - first - 1)));
        }
        drawn[bar];
    }
    return drawn;
}

Verdict ReaderDateRounding(CaseHost& host) {
    const std::vector<double> dates = {-0.5, -0.4, 9.0,       10.0,     10.49,
                                       10.5, 11.0, 39999.499, 40000.49, 40000.499};
    SCRIPT_OR_FAIL(host, MakeScript(dates, 1));
    StudyInstance& instance = Instance(host, 1, kLogin, {-0.75, 10.75, 40000.25});
    const auto drawn = DatesDrawnByBar(host, instance);
    Expectations expect;
    const char* days[] = {"day -1", "day 10", "day 40000"};
    const std::set<std::int32_t> expected[] = {{0}, {3, 4}, {7, 8}};
    for (std::int32_t bar = 0; bar < 3; ++bar) {
        const auto found = drawn.find(bar);
        expect.Equal(std::string("indices of dates -0.5, -0.4, 9, 10, 10.49, 10.5, 11, 39999.499, "
                                 "40000.49, 40000.499 drawn on ") +
                         days[bar],
                     expected[bar],
                     found != drawn.end() ? found->second : std::set<std::int32_t>{});
    }
    std::vector<std::string> spans;
    for (const auto& drawing : host.chart.drawings)
        spans.push_back(ToText(drawing.request.FirstDateTime) + "-" +
                        ToText(drawing.request.SecondDateTime));
    expect.Equal("day spans drawn",
                 std::vector<std::string>{"-1-0", "10-11", "10-11", "40000-40001", "40000-40001"},
                 spans);
    return expect.Result();
}

Verdict EveryDateScanned(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 10.2, 9.0, 10.0}, 2));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Calculate(instance, 0);
    std::vector<std::string> expected = {std::string("QLXNewSlash(") + kLogin + ")",
                                         "QLXDateCount(1)", "QLXZoneCount(1)"};
    for (int date : {0, 1, 2, 3}) {
        expected.push_back("QLXDate(1," + std::to_string(date) + ")");
        if (date == 2) continue;
        for (int zone : {0, 1}) {
            const std::string indices = std::to_string(date) + "," + std::to_string(zone) + ")";
            expected.push_back("QLXZoneTop(1," + indices);
            expected.push_back("QLXZoneBot(1," + indices);
        }
    }
    Expectations expect;
    expect.Equal("reader calls for dates 10.0, 10.2, 9.0, 10.0 on day 10", expected,
                 host.ReaderLog());
    expect.Equal("drawings", std::int32_t{6},
                 static_cast<std::int32_t>(host.chart.drawings.size()));
    return expect.Result();
}

Verdict ZonePrices(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 2);
    script.tops[0][0] = 100.0;
    script.bottoms[0][0] = 98.5;
    script.tops[0][1] = 98.5;  // top below bottom: drawn as it is
    script.bottoms[0][1] = 100.0;
    SCRIPT_OR_FAIL(host, script);
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    const float adjustment = 0.1f;  // not a sum that 32-bit reals give exactly
    host::SetInputReal(instance.record.inputs[1], host::kValueTypeReal, adjustment);
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, 0x0080ff);
    host.Calculate(instance, 0);
    auto price = [&](double value) {
        return ToText(static_cast<double>(static_cast<float>(value + double{adjustment})));
    };
    std::vector<std::string> seen;
    for (const auto& drawing : host.chart.drawings)
        seen.push_back(ToText(static_cast<double>(drawing.request.FirstPrice)) + "/" +
                       ToText(static_cast<double>(drawing.request.SecondPrice)) + " colours " +
                       ToText(drawing.request.FirstColor) + "," +
                       ToText(drawing.request.SecondColor));
    const std::string colours =
        " colours " + ToText(std::uint32_t{0x0080ff}) + "," + ToText(std::uint32_t{0x0080ff});
    Expectations expect;
    expect.Equal("prices (top/bottom) of zones 100/98.5 and 98.5/100 with adjustment 0.1",
                 std::vector<std::string>{price(100.0) + "/" + price(98.5) + colours,
                                          price(98.5) + "/" + price(100.0) + colours},
                 seen);
    return expect.Result();
}

Verdict DrawingNumbersCase(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 2));
    host.chart.in_use[1] = {2, 3};
    host.chart.in_use[2] = {6};
    StudyInstance& first = Instance(host, 1, kLogin, {10.5});
    StudyInstance& second = Instance(host, 2, kLogin, {10.5});
    host.Calculate(first, 0);
    host.Calculate(second, 0);
    Expectations expect;
    expect.Equal(
        "chart calls with 2, 3 in use on chart 1 and 6 on chart 2",
        std::vector<std::string>{"DrawingExists(1,2)", "DrawingExists(1,3)", "DrawingExists(1,4)",
                                 "AddDrawing(1,4)", "DrawingExists(1,5)", "AddDrawing(1,5)",
                                 "DrawingExists(2,6)", "DrawingExists(2,7)", "AddDrawing(2,7)",
                                 "DrawingExists(2,8)", "AddDrawing(2,8)"},
        host.chart_log);
    return expect.Result();
}

void ExpectSameBytes(Expectations& expect, const std::string& what, const void* expected,
                     const void* seen, std::size_t size) {
    expect.Equal(what + " at the host's defaults", true, std::memcmp(expected, seen, size) == 0);
}

void ExpectTextFieldEmpty(Expectations& expect, const std::string& what,
                          const host::HostString& text) {
    expect.Equal(what + " owns nothing and holds no text", true,
                 text.OwnsText == 0 && text.Assigned == 0 && testkit::Text(text).empty());
}

template <typename T>
T At(const std::vector<unsigned char>& bytes, std::size_t position) {
    T value;
    std::memcpy(&value, bytes.data() + position, sizeof value);
    return value;
}

Verdict RequestLayout(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 1);
    script.tops[0][0] = 100.0;
    script.bottoms[0][0] = 98.5;
    SCRIPT_OR_FAIL(host, script);
    StudyInstance& instance = Instance(host, 3, kLogin, {10.25});
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, 0x123456);
    host::SetInputReal(instance.record.inputs[1], host::kValueTypeReal, 0.25f);
    host.Calculate(instance, 0);
    Expectations expect;
    expect.Equal("drawings", std::int32_t{1},
                 static_cast<std::int32_t>(host.chart.drawings.size()));
    if (host.chart.drawings.size() != 1) return expect.Result();
    const host::DrawingRequest& seen = host.chart.drawings[0].request;
    host::DrawingRequest defaults;
    host::ResetDrawingRequest(defaults);
    expect.Equal("RecordSize", static_cast<std::int32_t>(sizeof defaults), seen.RecordSize);
    expect.Equal("RecordVersion", host::kDrawingRequestVersion, seen.RecordVersion);
    expect.Equal("ChartNumber", 3, seen.ChartNumber);
    expect.Equal("DrawingNumber", 2, seen.DrawingNumber);
    expect.Equal("FirstPrice", 100.25, static_cast<double>(seen.FirstPrice));
    expect.Equal("SecondPrice", 98.75, static_cast<double>(seen.SecondPrice));
    expect.Equal("byte 40", 0, seen.Host40);
    expect.Equal("colours", std::vector<std::int32_t>{0x123456, 0x123456},
                 std::vector<std::int32_t>{static_cast<std::int32_t>(seen.FirstColor),
                                           static_cast<std::int32_t>(seen.SecondColor)});
    expect.Equal("FirstDateTime", 10.0, seen.FirstDateTime);
    expect.Equal("SecondDateTime", 11.0, seen.SecondDateTime);
    expect.Equal("bytes 284, 288, 292", std::vector<std::int32_t>{12, 1, 3},
                 std::vector<std::int32_t>{seen.Host284, seen.Host288, seen.Host292});
    ExpectTextFieldEmpty(expect, "text field at byte 208", seen.FirstText);
    ExpectTextFieldEmpty(expect, "text field at byte 308", seen.SecondText);
    ExpectSameBytes(expect, "byte 8", &defaults.Host8, &seen.Host8, sizeof seen.Host8);
    ExpectSameBytes(expect, "bytes 16-31", defaults.Host16, seen.Host16, sizeof seen.Host16);
    ExpectSameBytes(expect, "bytes 48-191", defaults.Host48, seen.Host48, sizeof seen.Host48);
    ExpectSameBytes(expect, "bytes 224-283", defaults.Host224, seen.Host224, sizeof seen.Host224);
    ExpectSameBytes(expect, "bytes 300-307", defaults.Host300, seen.Host300, sizeof seen.Host300);
    ExpectSameBytes(expect, "bytes 324-399", defaults.Host324, seen.Host324, sizeof seen.Host324);
    ExpectSameBytes(expect, "bytes 404-1015", defaults.Host404, seen.Host404, sizeof seen.Host404);
#if defined(_WIN32) && !defined(_WIN64)
    // The record as the host reads it: by byte position.
    const std::vector<unsigned char>& bytes = host.chart.drawings[0].bytes;
    expect.Equal(
        "integers at bytes 0, 4, 12, 40, 284, 288, 292, 296",
        std::vector<std::int32_t>{1016, 3, 2, 0, 12, 1, 3, 1764},
        std::vector<std::int32_t>{At<std::int32_t>(bytes, 0), At<std::int32_t>(bytes, 4),
                                  At<std::int32_t>(bytes, 12), At<std::int32_t>(bytes, 40),
                                  At<std::int32_t>(bytes, 284), At<std::int32_t>(bytes, 288),
                                  At<std::int32_t>(bytes, 292), At<std::int32_t>(bytes, 296)});
    expect.Equal("reals at bytes 32, 36, 192, 200",
                 std::vector<std::string>{"100.25", "98.75", "10", "11"},
                 std::vector<std::string>{
                     ToText(double{At<float>(bytes, 32)}), ToText(double{At<float>(bytes, 36)}),
                     ToText(At<double>(bytes, 192)), ToText(At<double>(bytes, 200))});
    expect.Equal(
        "colours at bytes 44, 400", std::vector<std::int32_t>{0x123456, 0x123456},
        std::vector<std::int32_t>{At<std::int32_t>(bytes, 44), At<std::int32_t>(bytes, 400)});
#endif
    return expect.Result();
}

Verdict RecalculationDrawsAgain(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 11.0}, 1));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 10.6, 11.5});
    host.Calculate(instance, 0);
    host.Calculate(instance, 1);
    host.Calculate(instance, 2);
    host.Calculate(instance, 2);  // a second calculation of the bar that starts day 11
    host.Calculate(instance, 0);  // the host calculates from the first bar again
    Expectations expect;
    std::vector<std::string> drawn;
    for (const auto& drawing : host.chart.drawings)
        drawn.push_back(std::to_string(drawing.request.DrawingNumber) + " on day " +
                        ToText(drawing.request.FirstDateTime));
    expect.Equal(
        "drawings",
        std::vector<std::string>{"2 on day 10", "3 on day 11", "4 on day 11", "5 on day 10"},
        drawn);
    expect.Equal("opens", std::int32_t{2},
                 static_cast<std::int32_t>(CallsOf(host.ReaderLog(), "QLXNewSlash").size()));
    return expect.Result();
}

Verdict ReaderCallingConvention(CaseHost& host) {
#if !defined(_WIN32) || defined(_WIN64)
    (void)host;
    return Skipped("this build has one calling convention; the reader's is that of 32-bit Windows");
#else
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 10.0, 10.0, 10.0}, 2));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Calculate(instance, 0);
    std::map<std::string, std::set<std::uint64_t>> depths;
    for (const StackMark& mark : host.StackMarks()) depths[mark.entry].insert(mark.address);
    Expectations expect;
    for (const char* entry : {"QLXDate", "QLXZoneTop", "QLXZoneBot"}) {
        expect.Equal(std::string("stack depths at which the loop's ") + entry +
                         " calls arrive (one: the callee removes its arguments)",
                     std::int32_t{1}, static_cast<std::int32_t>(depths[entry].size()));
    }
    expect.Equal("drawings", std::int32_t{8},
                 static_cast<std::int32_t>(host.chart.drawings.size()));
    return expect.Result();
#endif
}

const std::vector<ContractCase> kCases = {
    {"exports-and-identity",
     "the three exports; the library's name and version, the same on every call",
     ExportsAndIdentity},
    {"defaults-call",
     "names, the three inputs with types and defaults, the four settings; nothing else touched, no "
     "reader loaded",
     DefaultsCall},
    {"reader-loaded-lazily",
     "the reader loaded by the first calculation call, not with the library or by defaults calls",
     ReaderLoadedLazily},
    {"inputs-one-element",
     "with one input record both inputs are that record, on the defaults call and on calculations",
     InputsOneElement},
    {"inputs-none", "with no input records both inputs are the array's default element",
     InputsNone},
    {"inputs-provided-late",
     "inputs supplied by the provide operation: asked once when it supplies them, twice when not",
     InputsProvidedLate},
    {"setting-8-cleared",
     "the setting at byte 8 cleared on every calculation and last call, not on defaults calls",
     Setting8Cleared},
    {"reader-absent", "no reader: one load attempt, never retried; nothing opened, drawn or closed",
     ReaderAbsent},
    {"opens-per-instance",
     "each instance opens its own zone set, the text cut at 255 characters; each last call closes "
     "it",
     OpensPerInstance},
    {"last-call-without-calculation",
     "a last call to an instance never calculated opens and closes a zone set",
     LastCallWithoutCalculation},
    {"failed-opens",
     "opens giving 0 and -3: no counts, nothing drawn, no retry; the last call closes 0 and leaves "
     "-3",
     FailedOpens},
    {"day-gate",
     "zones looked for at the first bar and where a bar's floor day is later: 7.999/8.0, 8.0/8.75, "
     "-0.25, an earlier day",
     DayGate},
    {"reader-date-rounding",
     "reader dates narrowed to 32-bit reals, then rounded half away from zero: 10.5, 10.49, -0.5, "
     "-0.4, x.499 near 2^15",
     ReaderDateRounding},
    {"every-date-scanned", "every date index scanned, in order; two dates on one day both drawn",
     EveryDateScanned},
    {"zone-prices",
     "prices with the widened adjustment added, narrowed; a top below its bottom kept; colours",
     ZonePrices},
    {"drawing-numbers",
     "drawing numbers searched from the last one taken, numbers in use skipped, across two charts",
     DrawingNumbersCase},
    {"request-layout",
     "the drawing request's fields at their byte positions, its size and version, the rest at the "
     "host's defaults",
     RequestLayout},
    {"recalculation-draws-again",
     "a second calculation of a day's first bar, and one from the first bar, draw again under new "
     "numbers",
     RecalculationDrawsAgain},
    {"reader-calling-convention",
     "reader entry points called with the Windows API convention: the callee removes the arguments",
     ReaderCallingConvention},
};

}  // namespace

const std::vector<ContractCase>& ContractCases() { return kCases; }

const ContractCase* FindCase(const std::string& name) {
    for (const ContractCase& c : kCases)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace bz::check
