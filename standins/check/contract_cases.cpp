/*
 * Checks the study's contract by calling it as a host would and comparing what it did with
 * written-out expectations. A case scripts the reader, adds instances with text input and bar
 * times, makes defaults, calculation or last calls, and then reads the reader's log, the chart's
 * log, the recorded drawings or the record itself. Differences gather in an Expectations object
 * whose result is the verdict. Scripting loads the reader and restarts its log, so it comes before
 * the calls, save where loading is what the case tests. A table near the end binds names and
 * descriptions to the case functions for lookup.
 */
#include "standins/check/contract_cases.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>

#include "host/drawing_request.h"
#include "host/host_string.h"
#include "platform/platform.h"
#include "reader/zone_reader_api.h"
#include "standins/check/expectations.h"
#include "standins/host_runtime/login_mask.h"
#include "study/exports.h"
#include "study/identity.h"
#include "study/inputs.h"

namespace bz::check {
namespace {

using host::StudyInput;
using host::StudyInterface;

// Expected QLXNewSlash lines for instances with this login are built from this constant, so the
// text can change here alone.
constexpr char kLogin[] = "ann/secret/es";

// The reader calls of one kind, e.g. every "QLXZoneTop(...)" line.
std::vector<std::string> CallsOf(const std::vector<std::string>& log, const std::string& entry) {
    // The opening bracket is part of the prefix; without it, asking for QLXDate would also collect
    // the QLXDateCount lines.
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

// Adds an instance ready to calculate. AddInstance makes the defaults call first, and that call
// writes the text input, so the login must be set after it. The reference stays good when more
// instances are added, because the host keeps each one in its own allocation.
StudyInstance& Instance(CaseHost& host, std::int32_t chart, const char* login,
                        std::vector<double> bars) {
    StudyInstance& instance = host.AddInstance(chart);
    host::AssignHostString(instance.record.sc.TextInput, login);
    instance.bar_times = std::move(bars);
    return instance;
}

// Looks the three exports up by name in the library itself rather than through the host's wrapper,
// then calls the name and version exports twice to see that the answers hold still.
Verdict ExportsAndIdentity(CaseHost& host) {
    const platform::Calls& system = platform::SystemCalls();
    platform::ModuleHandle module =
        system.LoadLibraryA(host_runtime::LoaderPath(host.study_path).c_str());
    Expectations expect;
    auto name =
        reinterpret_cast<const char* (*)()>(system.GetProcAddress(module, study::kNameExport));
    auto version =
        reinterpret_cast<std::int32_t (*)()>(system.GetProcAddress(module, study::kVersionExport));
    const bool study = system.GetProcAddress(module, study::kStudyExport) != nullptr;
    // One expectation covers the three exports, so a missing study export shows here even though
    // the case never calls it.
    expect.Equal("exports scdll_DLLName, scdll_DLLVersion, scsf_BrackmoorZones", true,
                 name != nullptr && version != nullptr && study);
    // The calls below go through these two pointers, so a missing one ends the case with the
    // failure already noted.
    if (name == nullptr || version == nullptr) return expect.Result();
    const char* first = name();
    // A null name is replaced by a readable word, since no string can be built from a null
    // pointer.
    expect.Equal("scdll_DLLName", study::kLibraryName, first != nullptr ? first : "(null)");
    // Compares the pointers, not the characters: the second call must return the same address.
    expect.Equal("scdll_DLLName gives the same text each call", true, name() == first);
    expect.Equal("scdll_DLLVersion", study::kLibraryVersion, version());
    expect.Equal("scdll_DLLVersion on a second call", study::kLibraryVersion, version());
    return expect.Result();
}

// The byte ranges of the record that a defaults call may write.
bool DefaultsMayWrite(std::size_t at) {
    // The setting at byte 8 and the inputs array, with its default element, are not listed, so a
    // change to either inside the record counts as a stray write.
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
    // Ranges are half open: for a member of 4 bytes at 16, positions 16 to 19 match and 20 does
    // not.
    for (const auto& [start, size] : members)
        if (at >= start && at < start + size) return true;
    return false;
}

// The value is compared as its raw 32 bits, so a real is passed as its bit pattern. The type is
// widened to an integer because an 8-bit value would otherwise be taken for a character when
// shown.
void ExpectInput(Expectations& expect, const std::string& which, const StudyInput& input,
                 const char* label, std::uint8_t type, std::uint32_t value) {
    expect.Equal(which + " label", label, host_runtime::Text(input.Name));
    expect.Equal(which + " type", std::int32_t{type}, std::int32_t{input.ValueType});
    expect.Equal(which + " value", value, input.Value);
}

// Fills the record with marker values before the defaults call, then compares it byte by byte with
// a copy taken just before. The instance is added without the usual defaults call, so the one made
// here is the first to touch the markers.
Verdict DefaultsCall(CaseHost& host) {
    StudyInstance& instance = host.AddInstance(1, false);
    StudyInterface& sc = instance.record.sc;
    // 77 differs from what the study should leave in the settings it writes (0, 0, 0 and 1), so a
    // setting it forgets shows up as 77. Byte 8 must keep its 77.
    sc.HostSetting4 = sc.HostSetting8 = sc.HostSetting16 = sc.HostSetting20 = 77;
    sc.HostSetting1312 = 77;
    std::memset(sc.HostReserved, 0x5a, sizeof sc.HostReserved);
    sc.BarIndex = 5;
    for (std::int32_t& word : instance.record.storage) word = 0x11;
    // Taken after the last marker is set and right before the call; a later change to the record
    // by the case itself would be reported as one made by the study.
    std::vector<unsigned char> before(sizeof sc);
    std::memcpy(before.data(), &sc, sizeof sc);
    const std::vector<std::int32_t> storage(std::begin(instance.record.storage),
                                            std::end(instance.record.storage));

    host.Defaults(instance);
    Expectations expect;
    expect.Equal("StudyName", study::kStudyName, host_runtime::Text(sc.StudyName));
    expect.Equal("StudyTitle", study::kStudyName, host_runtime::Text(sc.StudyTitle));
    expect.Equal("TextInputName", study::kTextInputLabel, host_runtime::Text(sc.TextInputName));
    // The default login carries a password: compared whole, shown masked.
    const std::string login = host_runtime::Text(sc.TextInput);
    if (login != BRK_DEFAULT_LOGIN) {
        const std::string expected = host_runtime::MaskLogin(BRK_DEFAULT_LOGIN);
        const std::string seen = host_runtime::MaskLogin(login);
        // When both masked texts read alike, the difference must lie in the hidden part, and the
        // note says so; otherwise the failure would show two equal texts.
        expect.Add("TextInput (passwords masked)", ToText(expected),
                   ToText(seen) + (seen == expected ? " (the password differs)" : ""));
    }
    ExpectInput(expect, "input 0", instance.record.inputs[0],
                study::kInputs[study::kColorInput].label, host::kValueTypeColor, 255u);
    ExpectInput(expect, "input 1", instance.record.inputs[1],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    // Bytes 4, 16 and 20 go from 77 to 0, and byte 1312 from 77 to 1.
    expect.Equal("settings at bytes 4, 16, 20, 1312", std::vector<std::int32_t>{0, 0, 0, 1},
                 std::vector<std::int32_t>{sc.HostSetting4, sc.HostSetting16, sc.HostSetting20,
                                           sc.HostSetting1312});
    // Collects the positions of changed bytes outside the permitted members, so a failure names
    // where the write landed. A write that puts the same value back is not seen, which is why the
    // markers are unusual values.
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

// Does not script the reader: scripting loads the library itself and would make the first two
// checks meaningless. Loading is looked at before any call, after two defaults calls (one made
// while adding the instance), and after the first calculation.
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
    // The checks below read the first drawing, so any other number ends here; the count has
    // already been recorded as a difference.
    if (host.chart.drawings.size() != 1) return;
    const host::DrawingRequest& drawn = host.chart.drawings[0].request;
    expect.Equal("colour", colour, drawn.FirstColor);
    // The sum is taken in 64 bits and then narrowed. An adjustment of 7 on the zone top of 100
    // gives 107.
    expect.Equal("top", static_cast<double>(static_cast<float>(100.0 + adjustment)),
                 static_cast<double>(drawn.FirstPrice));
}

// With a count of 1, both input indices land on element 0. The defaults call writes the adjustment
// last, so that element ends up with the adjustment's label, type and zero value. On the
// calculation the same element is read once as a colour and once as a real.
Verdict InputsOneElement(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = host.AddInstance(1, false);
    instance.record.sc.Inputs.Count = 1;
    // Marks the element past the count with a type and value of its own, so that a write there,
    // ignoring the count, would be seen.
    host::SetInputInteger(instance.record.inputs[1], 99, 1234);
    host.Defaults(instance);
    Expectations expect;
    ExpectInput(expect, "the one input", instance.record.inputs[0],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    ExpectInput(expect, "element 1, past the count", instance.record.inputs[1], "", 99, 1234u);
    // Stored as the integer 7 of colour type: read as a colour it is 7, read as a real it is 7.0,
    // so the zone top of 100 is drawn at 107.
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, 7);
    host::AssignHostString(instance.record.sc.TextInput, kLogin);
    instance.bar_times = {10.5};
    host.Calculate(instance, 0);
    ExpectOneZoneDrawn(expect, host, 7u, 7.0f);
    return expect.Result();
}

// With a count of 0, both inputs fall back to the array's default element, although the data
// pointer still leads to real elements. Element 0 must therefore stay blank, and a 9 put into the
// default element must come back as colour 9 and as a top of 109.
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
    // The array to fill, the elements to fill it with, whether to do so, and how often the study
    // asked.
    host::HostArray<StudyInput>* array;
    StudyInput* data;
    bool supply;
    int calls;
};

// Called by the array with the context pointer stored in it, which must point to a LateInputs.
// When it does not supply, the data pointer stays null and the access falls back to the default
// element.
void ProvideInputs(void* context) {
    auto& late = *static_cast<LateInputs*>(context);
    ++late.calls;
    if (late.supply) late.array->Data = late.data;
}

// Three rounds with the data pointer cleared before each: a defaults call that gets the inputs, a
// calculation that gets them, and a defaults call that does not. The first two ask once, because
// the first access fills the pointer for the second. The last asks twice, once for each input,
// since the pointer is still null at the second access.
Verdict InputsProvidedLate(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& instance = host.AddInstance(1, false);
    auto& inputs = instance.record.sc.Inputs;
    LateInputs late{&inputs, instance.record.inputs, true, 0};
    inputs.Data = nullptr;
    inputs.Provide = ProvideInputs;
    // The array keeps a pointer to this local, so the instance may be called only while this case
    // is running.
    inputs.ProvideContext = &late;
    host.Defaults(instance);
    Expectations expect;
    expect.Equal("provide calls on a defaults call that gets the inputs", 1, late.calls);
    ExpectInput(expect, "input 0", instance.record.inputs[0],
                study::kInputs[study::kColorInput].label, host::kValueTypeColor, 255u);
    ExpectInput(expect, "input 1", instance.record.inputs[1],
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));

    // Cleared again, or the calculation would find the inputs from the defaults call and never
    // ask.
    inputs.Data = nullptr;
    late.calls = 0;
    host::AssignHostString(instance.record.sc.TextInput, kLogin);
    instance.bar_times = {10.5};
    host.Calculate(instance, 0);
    expect.Equal("provide calls on a calculation call that gets the inputs", 1, late.calls);
    // The calculation sees what the defaults call left in the elements: colour 255 and adjustment
    // 0, hence a top of 100.
    ExpectOneZoneDrawn(expect, host, 255u, 0.0f);

    inputs.Data = nullptr;
    late.supply = false;
    late.calls = 0;
    host.Defaults(instance);
    expect.Equal("provide calls when the inputs never come", 2, late.calls);
    // Both inputs were written to the default element, and the adjustment, written second, is what
    // remains.
    ExpectInput(expect, "the default element", inputs.Default,
                study::kInputs[study::kAdjustmentInput].label, host::kValueTypeReal,
                std::bit_cast<std::uint32_t>(0.0f));
    return expect.Result();
}

// The bars cover a first bar that draws, a second bar of the same day that does not, and a new
// day, so the clearing is seen to be independent of drawing. The 5 is put back before each call;
// otherwise one clearing would answer for all later calls.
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

// Hides the reader by renaming its folder, makes calculations, puts the folder back and calls
// again. The reader must stay unloaded even though it could be found by then. Renames that fail
// give a skipped case, as they say nothing about the study.
Verdict ReaderAbsent(CaseHost& host) {
    namespace fs = std::filesystem;
    const fs::path folder = ReaderFolder(), away = ReaderFolder() + ".away";
    std::error_code error;
    fs::rename(folder, away, error);
    if (error) return Skipped("cannot move the reader away for the case: " + error.message());
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 10.6, 11.5});
    // Storage starts as zeros, so the comparison at the end with eight zeros shows whether
    // anything was written.
    for (std::int32_t& word : instance.record.storage) word = 0;
    Expectations expect;
    instance.record.sc.HostSetting8 = 5;
    host.Calculate(instance, 0);
    expect.Equal("byte 8 without a reader", 0, instance.record.sc.HostSetting8);
    host.Calculate(instance, 1);
    fs::rename(away, folder, error);
    if (error) return Skipped("cannot put the reader back: " + error.message());
    // These calls offer the study its occasions to try again: a bar of a new day, a calculation
    // from the first bar, and a last call.
    host.Calculate(instance, 2);
    host.Calculate(instance, 0);
    host.LastCall(instance, 2);
    expect.Equal("reader loaded after it was put in place (a second load attempt)", false,
                 ReaderLibraryLoaded());
    // Loads the reader itself, so it must come after the check that the study did not. It makes
    // the reader's log available for the next expectation.
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 11.0}, 1));
    expect.Equal("reader calls", std::vector<std::string>{}, host.ReaderLog());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    expect.Equal("instance storage", std::vector<std::int32_t>(8, 0),
                 std::vector<std::int32_t>(std::begin(instance.record.storage),
                                           std::end(instance.record.storage)));
    return expect.Result();
}

// Three instances take turns on each step instead of running one after another, so state shared
// between them by mistake would show as a wrong handle. The script holds no dates, which leaves
// just the open, the two counts and the close in the log.
Verdict OpensPerInstance(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({}, 1));
    // 4 + 296 = 300 characters, of which the reader must receive the first 255.
    const std::string long_text = "bob/" + std::string(296, 'p');
    StudyInstance& first = Instance(host, 1, kLogin, {10.5, 10.6});
    StudyInstance& second = Instance(host, 2, long_text.c_str(), {10.5, 10.6});
    StudyInstance& third = Instance(host, 1, "", {10.5, 10.6});
    for (StudyInstance* instance : {&first, &second, &third}) host.Calculate(*instance, 0);
    for (StudyInstance* instance : {&first, &second, &third}) host.Calculate(*instance, 1);
    for (StudyInstance* instance : {&first, &second, &third}) host.LastCall(*instance, 1);
    Expectations expect;
    // Handles 1, 2 and 3 go to the instances in the order of their opens. The empty text is opened
    // like any other, and the calculations of bar 1 add no lines.
    expect.Equal("reader calls",
                 std::vector<std::string>{
                     std::string("QLXNewSlash(") + kLogin + ")", "QLXDateCount(1)",
                     "QLXZoneCount(1)", "QLXNewSlash(" + long_text.substr(0, 255) + ")",
                     "QLXDateCount(2)", "QLXZoneCount(2)", "QLXNewSlash()", "QLXDateCount(3)",
                     "QLXZoneCount(3)", "QLXDel(1)", "QLXDel(2)", "QLXDel(3)"},
                 host.ReaderLog());
    return expect.Result();
}

// The last call itself opens the zone set, reads both counts and closes it again. Nothing is drawn
// although the script has a date on the bar's day, and the first storage word is back at 0
// afterwards.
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

// Two instances share one list of open results, used up in the order of their opens: the first
// gets 0, the second -3, and the first gets 0 again on its retry. No count is read after a failed
// open, so the log consists of opens and one close.
Verdict FailedOpens(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 1);
    script.open_result_count = 3;
    script.open_results[0] = 0;
    script.open_results[1] = -3;
    script.open_results[2] = 0;
    SCRIPT_OR_FAIL(host, script);
    // Ten bars at 10, 11 and so on up to 19, each on a day of its own, so bar 7 starts a new day
    // and still must not bring a new open.
    std::vector<double> bars(10);
    std::iota(bars.begin(), bars.end(), 10.0);
    StudyInstance& zero = Instance(host, 1, "zero/pw/es", bars);
    StudyInstance& negative = Instance(host, 1, "negative/pw/es", bars);
    host.Calculate(zero, 0);
    host.Calculate(negative, 0);
    host.Calculate(zero, 7);
    host.Calculate(negative, 7);
    host.Calculate(zero, 0);  // from the first bar again: the one retry of a failed open
    host.LastCall(zero, 9);
    host.LastCall(negative, 9);
    Expectations expect;
    // The last call closes handle 0 but makes no close for -3, whose value stays in the third
    // storage word.
    expect.Equal("reader calls",
                 std::vector<std::string>{"QLXNewSlash(zero/pw/es)", "QLXNewSlash(negative/pw/es)",
                                          "QLXNewSlash(zero/pw/es)", "QLXDel(0)"},
                 host.ReaderLog());
    expect.Equal("chart calls", std::vector<std::string>{}, host.chart_log);
    expect.Equal("handle kept after a last call on the open that gave -3", -3,
                 negative.record.storage[2]);
    return expect.Result();
}

// The bars at which the study looked for zones: those at which it asked the reader for a date.
std::vector<std::int32_t> BarsThatLooked(CaseHost& host, StudyInstance& instance) {
    // Calculates the bars in order and watches the running number of date requests; a bar that
    // makes it grow has looked. This works only with a script of at least one date, since
    // otherwise looking leaves no trace.
    std::vector<std::int32_t> bars;
    std::size_t dates_before = 0;
    for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(instance.bar_times.size()); ++bar) {
        host.Calculate(instance, bar);
        const std::size_t dates = CallsOf(host.ReaderLog(), reader::kDateName).size();
        if (dates > dates_before) bars.push_back(bar);
        dates_before = dates;
    }
    return bars;
}

Verdict DayGate(CaseHost& host) {
    // Day 1000 matches none of the bars, so looking for zones is seen on its own, without
    // drawings.
    SCRIPT_OR_FAIL(host, MakeScript({1000.0}, 1));
    // 7.999 then 8.0: a new day; 8.0 then 8.75: not; an earlier day: not; -0.25 is day -1, so
    // 0.25 after it starts day 0. 40000.999 is still day 40000, though as a 32-bit real it is
    // 40001.
    const std::vector<double> bars = {7.5, 7.6,   7.999, 8.0,     8.75,      7.5,
                                      8.5, -0.25, 0.25,  40000.5, 40000.999, 40001.25};
    StudyInstance& instance = Instance(host, 1, kLogin, bars);
    Expectations expect;
    // Each bar is compared with the one just before it, not with the latest day so far. Bar 5
    // steps back to day 7, so bar 6 at 8.5 starts day 8 again. Bar 7 at -0.25 is earlier and does
    // not look, while bar 8 at 0.25 follows day -1 and does.
    expect.Equal("bars that start a day", std::vector<std::int32_t>{0, 3, 6, 8, 9, 11},
                 BarsThatLooked(host, instance));
    return expect.Result();
}

Verdict BarTimesMissing(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({0.0, 10.0}, 1));
    // No bars: the host's array has no data and no elements, and reads its default element, 0.
    StudyInstance& instance = Instance(host, 1, kLogin, {});
    instance.record.sc.BarDateTimes.Default = 0.0;
    std::vector<std::int32_t> looked;
    std::size_t dates_before = 0;
    // Bar 0 looks because it is the first. For bars 1 and 2, both the bar and its predecessor read
    // the default 0, so no new day begins.
    for (std::int32_t bar = 0; bar < 3; ++bar) {
        host.Calculate(instance, bar);
        const std::size_t dates = CallsOf(host.ReaderLog(), reader::kDateName).size();
        if (dates > dates_before) looked.push_back(bar);
        dates_before = dates;
    }
    Expectations expect;
    expect.Equal("bars 0, 1, 2 that looked for zones without bar times",
                 std::vector<std::int32_t>{0}, looked);
    std::vector<std::string> spans;
    for (const auto& drawing : host.chart.drawings)
        spans.push_back(ToText(drawing.request.FirstDateTime) + "-" +
                        ToText(drawing.request.SecondDateTime));
    // The date 0 falls on day 0, the day of the default bar time, and is drawn from 0 to 1; the
    // date 10 is not.
    expect.Equal("day spans drawn (reader dates 0 and 10)", std::vector<std::string>{"0-1"}, spans);
    return expect.Result();
}

// The date indices whose zones were asked for, by the bar that asked.
std::map<std::int32_t, std::set<std::int32_t>> DatesDrawnByBar(CaseHost& host,
                                                               StudyInstance& instance) {
    // The log keeps growing over the bars, so seen remembers how many price requests have already
    // been assigned, and the rest belong to the current bar.
    std::map<std::int32_t, std::set<std::int32_t>> drawn;
    std::size_t seen = 0;
    for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(instance.bar_times.size()); ++bar) {
        host.Calculate(instance, bar);
        const std::vector<std::string> tops = CallsOf(host.ReaderLog(), reader::kZoneTopName);
        for (; seen < tops.size(); ++seen) {
            // QLXZoneTop(handle,date,zone)
            const std::string& call = tops[seen];
            // The date index stands between the two commas: QLXZoneTop(1,3,0) gives 3.
            const std::size_t first = call.find(','), second = call.find(',', first + 1);
            drawn[bar].insert(std::stoi(call.substr(first + 1, second - first - 1)));
        }
        // Creates an empty set for a bar that asked for no prices, so the result has an entry for
        // each bar.
        drawn[bar];
    }
    return drawn;
}

Verdict ReaderDateRounding(CaseHost& host) {
    // 0.49999997 is the largest 32-bit real below 0.5, and 2^23 + 1 the first whole one of a step
    // of 1: adding a half in 32-bit reals rounds both up.
    const std::vector<double> dates = {-0.5,
                                       -0.4,
                                       9.0,
                                       10.0,
                                       10.49,
                                       10.5,
                                       11.0,
                                       39999.499,
                                       40000.49,
                                       40000.499,
                                       double{0x1.fffffep-2f},
                                       8388609.0};
    SCRIPT_OR_FAIL(host, MakeScript(dates, 1));
    // Each bar lies on a later day than the one before, so each of them looks through the dates.
    StudyInstance& instance = Instance(host, 1, kLogin, {-0.75, 0.25, 10.75, 40000.25, 8388609.0});
    const auto drawn = DatesDrawnByBar(host, instance);
    Expectations expect;
    const char* days[] = {"day -1", "day 0", "day 10", "day 40000", "day 8388609"};
    // -0.5 rounds away from zero to day -1, and -0.4 to day 0. 10.49 gives day 10, while 10.5
    // gives 11 and is not drawn. Near 40000 a 32-bit real moves in steps of 1/256, so 39999.499
    // becomes 39999.5 and rounds to 40000, and 40000.499 becomes 40000.5 and rounds to 40001,
    // leaving indices 7 and 8 for day 40000.
    const std::set<std::int32_t> expected[] = {{0}, {1, 10}, {3, 4}, {7, 8}, {11}};
    for (std::int32_t bar = 0; bar < 5; ++bar) {
        const auto found = drawn.find(bar);
        expect.Equal(std::string("indices of the dates drawn on ") + days[bar], expected[bar],
                     found != drawn.end() ? found->second : std::set<std::int32_t>{});
    }
    std::vector<std::string> spans;
    for (const auto& drawing : host.chart.drawings)
        spans.push_back(ToText(drawing.request.FirstDateTime) + "-" +
                        ToText(drawing.request.SecondDateTime));
    // A span runs from the day to the next one, and drawings follow the order of bars, then of
    // date indices.
    expect.Equal("day spans drawn",
                 std::vector<std::string>{"-1-0", "0-1", "0-1", "10-11", "10-11", "40000-40001",
                                          "40000-40001", "8388609-8388610"},
                 spans);
    return expect.Result();
}

// Builds the complete call order for one calculation, reader and chart together. Each of the four
// dates is asked for, including 9.0, which yields no zones, and the scan goes on after a match, so
// the last date is drawn too.
Verdict EveryDateScanned(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 10.2, 9.0, 10.0}, 2));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Calculate(instance, 0);
    std::vector<std::string> expected = {std::string("QLXNewSlash(") + kLogin + ")",
                                         "QLXDateCount(1)", "QLXZoneCount(1)"};
    // The first number tried is 2. Three matching dates with two zones each take the numbers 2 to
    // 7.
    int number = 2;
    for (int date : {0, 1, 2, 3}) {
        expected.push_back("QLXDate(1," + std::to_string(date) + ")");
        if (date == 2) continue;
        // For each zone the prices are read and the drawing added before the next zone is touched;
        // the number asked about is the one then used.
        for (int zone : {0, 1}) {
            const std::string indices = std::to_string(date) + "," + std::to_string(zone) + ")";
            expected.push_back("QLXZoneTop(1," + indices);
            expected.push_back("QLXZoneBot(1," + indices);
            expected.push_back("DrawingExists(1," + std::to_string(number) + ")");
            expected.push_back("AddDrawing(1," + std::to_string(number++) + ")");
        }
    }
    Expectations expect;
    expect.Equal("reader and chart calls for dates 10.0, 10.2, 9.0, 10.0 on day 10", expected,
                 host.CallLog());
    return expect.Result();
}

// `value` narrowed to a 32-bit real as IEEE rounding does it: to the nearest, ties to even, and
// beyond the largest finite one by half a step or more, infinity.
float Narrowed(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The largest 32-bit real is 0x1.fffffep127 and the step there is 2^104, so this lies half a
    // step above it.
    constexpr double kHalfwayToInfinity = 0x1.ffffffp127;
    // 1e39 becomes infinity and -1e39 minus infinity. A NaN fails this comparison and the next,
    // and passes through the plain conversion as a NaN.
    if (std::fabs(value) >= kHalfwayToInfinity)
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value));
    // Less than half a step beyond the largest, for example by 2^102, comes back to the largest,
    // with the sign kept.
    if (std::fabs(value) > kLargest)
        return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(value));
    return static_cast<float>(value);
}

// The prices of every drawing, "first/second" each, as 32-bit reals.
std::vector<std::string> PricesDrawn(const CaseHost& host) {
    std::vector<std::string> prices;
    for (const auto& drawing : host.chart.drawings)
        prices.push_back(ToText(drawing.request.FirstPrice) + "/" +
                         ToText(drawing.request.SecondPrice));
    return prices;
}

// The prices that the zones of date index `date` give with `adjustment` when `price` works them
// out from the reader's price and the adjustment.
template <typename Price>
std::vector<std::string> PricesOf(const ReaderScript& script, int date, float adjustment,
                                  Price price) {
    // Works out the expected texts in the form that PricesDrawn gives, so the two lists can be
    // compared directly. The zone count must not exceed the script's table.
    std::vector<std::string> prices;
    prices.reserve(static_cast<std::size_t>(script.zone_count));
    for (int zone = 0; zone < script.zone_count; ++zone)
        prices.push_back(ToText(price(script.tops[date][zone], adjustment)) + "/" +
                         ToText(price(script.bottoms[date][zone], adjustment)));
    return prices;
}

// The rule the study is held to: widen the adjustment, add in 64 bits, narrow once at the end.
float AddedThenNarrowed(double price, float adjustment) {
    return Narrowed(price + static_cast<double>(adjustment));
}
// A wrong order of steps, computed only to recognise it in a failing result.
float NarrowedThenAdded(double price, float adjustment) { return Narrowed(price) + adjustment; }
// What 80-bit x87 arithmetic gives when the sum is never stored as a 64-bit real.
float AddedInExtendedPrecision(double price, float adjustment) {
    return static_cast<float>(static_cast<long double>(price) + adjustment);
}

// One instance, on day 10, with `adjustment`. `with` names the prices.
Verdict ExpectPrices(CaseHost& host, const ReaderScript& script, float adjustment,
                     const std::string& with) {
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host::SetInputReal(instance.record.inputs[1], host::kValueTypeReal, adjustment);
    host.Calculate(instance, 0);
    // Worked out from the caller's script, so the reader must have been given that same script
    // beforehand.
    const std::vector<std::string> expected = PricesOf(script, 0, adjustment, AddedThenNarrowed);
    // Compared as text, which lets a NaN match a NaN; as numbers they would be unequal.
    const std::vector<std::string> seen = PricesDrawn(host);
    Expectations expect;
    std::string how;
    // The two alternatives serve the message alone: a mismatch is reported either way, with a
    // cause added when the drawn prices equal those of a known wrong method.
    if (seen != expected && seen == PricesOf(script, 0, adjustment, NarrowedThenAdded))
        how = " (what narrowing each price to a 32-bit real before adding the adjustment gives)";
    if (seen != expected && seen == PricesOf(script, 0, adjustment, AddedInExtendedPrecision))
        how = " (what adding in 80-bit reals and narrowing that sum gives, without the 64-bit sum)";
    if (seen != expected)
        expect.Add("first/second prices of " + with + ", adjustment " + ToText(adjustment),
                   ToText(expected), ToText(seen) + how);
    return expect.Result();
}

// The first date's zones, each a top and a bottom, as the rows of `prices` give them.
template <std::size_t kZones>
void SetFirstDateZones(ReaderScript& script, const double (&prices)[kZones][2]) {
    // The number of rows comes from the array's type. It must fit the script's zones per date and
    // agree with its zone count, or zones keep the prices they had.
    for (std::size_t zone = 0; zone < kZones; ++zone) {
        script.tops[0][zone] = prices[zone][0];
        script.bottoms[0][zone] = prices[zone][1];
    }
}

// Uses prices for which the order of adding and narrowing changes the last bit of the result, so
// that each wrong method gives other prices than the right one.
Verdict AdjustmentBeforeNarrowing(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 4);
    // At 100 a 32-bit real moves in steps of 2^-17, so adding 2^-18 to 100.25 is a tie. The extra
    // 2^-50 is too small for a 64-bit sum there, whose step is 2^-46, so the tie goes to the even
    // neighbour, 100.25. An 80-bit sum keeps the extra bit and narrows to 100.25 + 2^-17.
    const double above_a_tie = 0x1p-18 + 0x1p-50;         // + 100.25: just above a tie, in 64 bits
    // Narrowed alone it becomes 1000 + 2^-14, and adding 100.25 then gives a tie that falls to
    // 1100.25. Added in 64 bits first, the rest is 0.625 of the step 2^-13 at that size, so the
    // sum rounds up to 1100.25 + 2^-13.
    const double narrowed_low = 1000.0 + 1.25 * 0x1p-14;  // alone it narrows down a step
    const double prices[4][2] = {{above_a_tie, narrowed_low},
                                 {narrowed_low, above_a_tie},
                                 {-above_a_tie, 98.5},
                                 {-narrowed_low, -1e-3}};
    SetFirstDateZones(script, prices);
    SCRIPT_OR_FAIL(host, script);
    return ExpectPrices(host, script, 100.25f,
                        "zones whose prices 32-bit reals do not hold (a top below its bottom "
                        "first)");
}

Verdict PricesBeyond32Bit(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 3);
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Expected in order: infinity over minus infinity, the largest real over a NaN, and the
    // negative largest over infinity. The adjustment of 0.5 is far too small to change prices of
    // this size.
    const double prices[3][2] = {{1e39, -1e39},
                                 {kLargest + 0x1p102, std::numeric_limits<double>::quiet_NaN()},
                                 {-(kLargest + 0x1p102), 0x1.ffffffp127}};
    SetFirstDateZones(script, prices);
    SCRIPT_OR_FAIL(host, script);
    return ExpectPrices(host, script, 0.5f,
                        "zones beyond the largest 32-bit real (far, by less than half a step, by "
                        "half a step) and a NaN");
}

Verdict ZonePrices(CaseHost& host) {
    ReaderScript script = MakeScript({10.0}, 2);
    script.tops[0][0] = 100.0;
    script.bottoms[0][0] = 98.5;
    script.tops[0][1] = 98.5;  // top below bottom: drawn as it is
    script.bottoms[0][1] = 100.0;
    SCRIPT_OR_FAIL(host, script);
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    // Widened, it is slightly more than 0.1, and the sum must use that widened value.
    const float adjustment = 0.1f;  // not a sum that 32-bit reals give exactly
    host::SetInputReal(instance.record.inputs[1], host::kValueTypeReal, adjustment);
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, 0x0080ff);
    host.Calculate(instance, 0);
    // The expected price: widen the adjustment, add it in 64 bits, narrow the sum, then widen for
    // display.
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
    // The second zone keeps its top of 98.5 below its bottom of 100, and both colours of each
    // drawing are the one colour input.
    expect.Equal("prices (top/bottom) of zones 100/98.5 and 98.5/100 with adjustment 0.1",
                 std::vector<std::string>{price(100.0) + "/" + price(98.5) + colours,
                                          price(98.5) + "/" + price(100.0) + colours},
                 seen);
    return expect.Result();
}

// Numbers 2 and 3 are in use on chart 1, so the first instance tries both and takes 4, then 5. The
// second instance, on another chart, goes on from there at 6 instead of starting at 2, finds 6 in
// use on its own chart, and takes 7 and 8. The search position is thus shared by the instances,
// while use is asked for chart by chart.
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
    // Reports equality of the whole block only; a failure names the block, not the byte.
    expect.Equal(what + " at the host's defaults", true, std::memcmp(expected, seen, size) == 0);
}

void ExpectTextFieldEmpty(Expectations& expect, const std::string& what,
                          const host::HostString& text) {
    // Checks the two ownership flags as well as the text, since an empty text could still be
    // owned.
    expect.Equal(what + " owns nothing and holds no text", true,
                 text.OwnsText == 0 && text.Assigned == 0 && host_runtime::Text(text).empty());
}

template <typename T>
T At(const std::vector<unsigned char>& bytes, std::size_t position) {
    // Copied out rather than read through a cast pointer, as the position need not suit the type's
    // alignment. Position plus size must lie within the bytes.
    T value;
    std::memcpy(&value, bytes.data() + position, sizeof value);
    return value;
}

// Draws one zone and checks the whole request. The fields the study sets are compared with values
// that follow from the script and inputs: 100 and 98.5 plus 0.25 give 100.25 and 98.75, and day 10
// gives the span 10 to 11.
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
    // Everything below reads the first drawing.
    if (host.chart.drawings.size() != 1) return expect.Result();
    const host::DrawingRequest& seen = host.chart.drawings[0].request;
    // A request freshly reset is the reference for the blocks that the study must leave as they
    // are.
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
    // These are literal values at literal positions, so they catch a change of layout that the
    // named fields above would follow unnoticed.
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

// Bar 1 belongs to day 10 and draws nothing. Bar 2 draws day 11 as number 3, and again as number 4
// when calculated a second time; starting over at bar 0 draws day 10 as number 5. The return to
// bar 0 also opens the zone set anew, which makes two opens.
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
    expect.Equal(
        "opens", std::int32_t{2},
        static_cast<std::int32_t>(CallsOf(host.ReaderLog(), reader::kNewSlashName).size()));
    return expect.Result();
}

#if defined(_WIN32) && !defined(_WIN64)
// A caller that removes the arguments that the callee already removed moves its stack the same
// way at every call: each entry point's calls from the loop then arrive ever higher (or lower).
// Depths that vary otherwise come from something else (see UncheckedRules).
bool MovesAtEveryCall(const std::map<std::string, std::vector<std::uint64_t>>& depths) {
    // The direction is shared by the entry points, since one drifting stack moves them all the
    // same way. Depths 100, 104, 108 count as moving; 100, 104, 104 do not, nor does a climb in
    // one entry point with a fall in another. With no pair to compare, the direction stays 0 and
    // the answer is false.
    int direction = 0;
    for (const auto& [entry, addresses] : depths) {
        for (std::size_t i = 1; i < addresses.size(); ++i) {
            if (addresses[i] == addresses[i - 1]) return false;
            const int step = addresses[i] > addresses[i - 1] ? 1 : -1;
            if (direction != 0 && step != direction) return false;
            direction = step;
        }
    }
    return direction != 0;
}
#endif

Verdict ReaderCallingConvention(CaseHost& host) {
#if !defined(_WIN32) || defined(_WIN64)
    (void)host;
    return Skipped("this build has one calling convention; the reader's is that of 32-bit Windows");
#else
    // Four dates on one day with two zones each give 4 date calls, 8 calls for tops and 8 for
    // bottoms, enough repeats to see a drift, and 8 drawings.
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 10.0, 10.0, 10.0}, 2));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Calculate(instance, 0);
    std::map<std::string, std::vector<std::uint64_t>> depths;
    for (const StackMark& mark : host.StackMarks()) {
        const std::string entry = mark.entry;
        // Only the entry points called repeatedly from the loop are of use here; the open and the
        // counts come once.
        if (entry == reader::kDateName || entry == reader::kZoneTopName ||
            entry == reader::kZoneBotName)
            depths[entry].push_back(mark.address);
    }
    Expectations expect;
    expect.Equal("drawings", std::int32_t{8},
                 static_cast<std::int32_t>(host.chart.drawings.size()));
    std::vector<std::string> counts;
    for (const auto& [entry, addresses] : depths) {
        const std::set<std::uint64_t> distinct(addresses.begin(), addresses.end());
        counts.push_back(entry + " " + std::to_string(distinct.size()));
    }
    // The map sorts its keys, so the expected list must be in alphabetical order as well.
    const std::vector<std::string> one = {"QLXDate 1", "QLXZoneBot 1", "QLXZoneTop 1"};
    if (counts == one) return expect.Result();
    if (MovesAtEveryCall(depths)) {
        expect.Add(
            "stack depths at which the loop's calls of each entry point arrive (one: the "
            "callee removes its arguments)",
            ToText(one), ToText(counts) + ", moving the same way at every call");
        return expect.Result();
    }
    // Varying depths without a steady direction do not fail the case. The verdict stays that of
    // the drawings check, with the observation attached as its reason.
    Verdict verdict = expect.Result();
    verdict.why = "the loop's calls arrived at varying depths (" + ToText(counts) +
                  "), but not moving the same way at every call as a calling-convention fault "
                  "moves them: something else moves the study's stack (see contract --list)";
    return verdict;
#endif
}

// Writes the colour to element 0 and the adjustment to element 1, the order in which the study
// reads them.
void SetInputs(StudyInstance& instance, std::int32_t colour, float adjustment) {
    host::SetInputInteger(instance.record.inputs[0], host::kValueTypeColor, colour);
    host::SetInputReal(instance.record.inputs[1], host::kValueTypeReal, adjustment);
}

// "chart 1 day 10: colours 1122867,1122867, prices 100.5/99.5"
std::vector<std::string> DrawingsText(const CaseHost& host) {
    std::vector<std::string> drawn;
    for (const auto& drawing : host.chart.drawings) {
        const host::DrawingRequest& request = drawing.request;
        drawn.push_back("chart " + std::to_string(request.ChartNumber) + " day " +
                        ToText(request.FirstDateTime) + ": colours " + ToText(request.FirstColor) +
                        "," + ToText(request.SecondColor) + ", prices " +
                        ToText(request.FirstPrice) + "/" + ToText(request.SecondPrice));
    }
    return drawn;
}

// Two instances on two charts are calculated in turn, and both have their inputs changed before
// the third day. Old values on day 12, or one instance drawn with the other's, would show that
// inputs were kept between calls.
Verdict InputsReadEveryCall(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 11.0, 12.0}, 1));
    StudyInstance& first = Instance(host, 1, kLogin, {10.5, 11.5, 12.5});
    StudyInstance& second = Instance(host, 2, "bob/pw/es", {10.5, 11.5, 12.5});
    SetInputs(first, 0x112233, 0.5f);
    SetInputs(second, 0x445566, -2.25f);
    for (std::int32_t bar : {0, 1}) {
        host.Calculate(first, bar);
        host.Calculate(second, bar);
    }
    SetInputs(first, 0x778899, 1.75f);
    SetInputs(second, 0x0a0b0c, 3.125f);
    host.Calculate(first, 2);
    host.Calculate(second, 2);
    // Writes a line in the form of DrawingsText. The adjustments are binary fractions, so the sums
    // are exact: the third date's top of 120 plus 1.75 is 121.75.
    auto drawing = [](int chart, int day, std::uint32_t colour, double top, double bottom) {
        return "chart " + std::to_string(chart) + " day " + std::to_string(day) + ": colours " +
               ToText(colour) + "," + ToText(colour) + ", prices " +
               ToText(static_cast<float>(top)) + "/" + ToText(static_cast<float>(bottom));
    };
    Expectations expect;
    expect.Equal(
        "drawings of two instances, the inputs of both changed before the third day",
        std::vector<std::string>{
            drawing(1, 10, 0x112233, 100.5, 99.5), drawing(2, 10, 0x445566, 97.75, 96.75),
            drawing(1, 11, 0x112233, 110.5, 109.5), drawing(2, 11, 0x445566, 107.75, 106.75),
            drawing(1, 12, 0x778899, 121.75, 120.75), drawing(2, 12, 0x0a0b0c, 123.125, 122.125)},
        DrawingsText(host));
    return expect.Result();
}

// Covers the two ways to a second open, with the text changed before each: the first instance is
// calculated from bar 0 again, the second is calculated after a last call. That second open
// happens at bar 1, so it does not depend on the first bar.
Verdict TextReadEveryOpen(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0}, 1));
    StudyInstance& first = Instance(host, 1, "ann/one/es", {10.5, 10.6});
    StudyInstance& second = Instance(host, 2, "bob/two/es", {10.5, 10.6});
    host.Calculate(first, 0);
    host.Calculate(second, 0);
    host::AssignHostString(first.record.sc.TextInput, "ann/three/es");
    host.Calculate(first, 0);  // calculated from the first bar again: a new open
    host::AssignHostString(second.record.sc.TextInput, "bob/four/es");
    host.LastCall(second, 1);
    host.Calculate(second, 1);  // the first call after a last call: a new open
    Expectations expect;
    expect.Equal("opens, the texts changed before the second open of each instance",
                 std::vector<std::string>{"QLXNewSlash(ann/one/es)", "QLXNewSlash(bob/two/es)",
                                          "QLXNewSlash(ann/three/es)", "QLXNewSlash(bob/four/es)"},
                 CallsOf(host.ReaderLog(), reader::kNewSlashName));
    return expect.Result();
}

// One instance's first calculation with the reader's counts `dates` and `zones`: its reader and
// chart calls, after the open.
std::vector<std::string> CallsAfterOpen(CaseHost& host, std::int32_t dates, std::int32_t zones,
                                        std::string& error) {
    // Three dates on the bar's day are always given; the counts then override what the reader
    // announces, so zero and negative counts meet real data.
    ReaderScript script = MakeScript({10.0, 10.0, 10.0}, 1);
    script.date_count = dates;
    script.zone_count = zones;
    if (!host.Script(script, error)) return {};
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5});
    host.Calculate(instance, 0);
    std::vector<std::string> calls = host.CallLog();
    const auto counted = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("QLXZoneCount(", 0) == 0;
    });
    // Drops everything up to and including the zone count. If no zone count was logged, the list
    // stays whole, so the missing call shows in the comparison.
    calls.erase(calls.begin(), counted == calls.end() ? calls.begin() : counted + 1);
    // Handles differ from open to open; the indices are what matters.
    for (std::string& call : calls) {
        const std::size_t open = call.find('('), comma = call.find(',');
        // Removes the handle and its comma, so QLXDate(5,0) becomes QLXDate(0). Chart calls keep
        // their first number, and reader calls without a comma stay as they are.
        if (call.rfind("QLX", 0) == 0 && comma != std::string::npos)
            call.erase(open + 1, comma - open);
    }
    return calls;
}

// Each round scripts the reader anew and uses a fresh instance on the same host. Dates are asked
// for even when there are no zones to draw: a count of 3 with 0 zones gives three requests, while
// a date count of 0 or -1 gives none.
Verdict ZoneCounts(CaseHost& host) {
    Expectations expect;
    const struct {
        std::int32_t dates, zones;
        std::vector<std::string> calls;
    } rounds[] = {
        {3, 0, {"QLXDate(0)", "QLXDate(1)", "QLXDate(2)"}},
        {2, -1, {"QLXDate(0)", "QLXDate(1)"}},
        {0, 2, {}},
        {-1, 2, {}},
    };
    for (const auto& round : rounds) {
        std::string error;
        const std::vector<std::string> calls =
            CallsAfterOpen(host, round.dates, round.zones, error);
        if (!error.empty()) return Failed("the scripted reader in place", error);
        std::vector<std::string> readings;
        // Leaves out the chart calls, since the expectations list reader calls.
        for (const std::string& call : calls)
            if (call.rfind("QLX", 0) == 0) readings.push_back(call);
        expect.Equal("reader calls after the open (handles left out), date count " +
                         std::to_string(round.dates) + " and zone count " +
                         std::to_string(round.zones),
                     round.calls, readings);
    }
    return expect.Result();
}

// The host refuses both drawings of day 10. Each is tried once, and the numbers 2 and 3 count as
// taken, so day 11 goes on with 4 and 5.
Verdict DrawingRefused(CaseHost& host) {
    SCRIPT_OR_FAIL(host, MakeScript({10.0, 11.0}, 2));
    StudyInstance& instance = Instance(host, 1, kLogin, {10.5, 11.5});
    host.refuse_drawings = true;
    host.Calculate(instance, 0);
    host.refuse_drawings = false;
    host.Calculate(instance, 1);
    Expectations expect;
    expect.Equal(
        "chart calls, the drawings of day 10 refused (AddDrawing answered 0)",
        std::vector<std::string>{"DrawingExists(1,2)", "AddDrawing(1,2)", "DrawingExists(1,3)",
                                 "AddDrawing(1,3)", "DrawingExists(1,4)", "AddDrawing(1,4)",
                                 "DrawingExists(1,5)", "AddDrawing(1,5)"},
        host.chart_log);
    return expect.Result();
}

// A new case function must be entered here to be found. Names must be unique, since the lookup
// stops at the first match.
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
     "opens giving 0 and -3: no counts, nothing drawn, retried only from the first bar; the last "
     "call closes 0 and leaves -3",
     FailedOpens},
    {"day-gate",
     "zones looked for at the first bar and where a bar's floor day is later: 7.999/8.0, 8.0/8.75, "
     "-0.25, an earlier day, 40000.999 (40001 in 32 bits)",
     DayGate},
    {"bar-times-missing",
     "without bar times both reads give the array's default element: only the first bar looks, on "
     "its day",
     BarTimesMissing},
    {"reader-date-rounding",
     "reader dates narrowed to 32-bit reals, then rounded half away from zero: 10.5, 10.49, -0.5, "
     "-0.4, x.499 near 2^15, 0.49999997, 2^23 + 1",
     ReaderDateRounding},
    {"every-date-scanned",
     "every date index scanned, in order; two dates on one day both drawn; each zone's prices, "
     "number and drawing before the next zone",
     EveryDateScanned},
    {"zone-counts",
     "date and zone counts of 0 and below: no date asked for without dates, every date asked for "
     "without zones",
     ZoneCounts},
    {"zone-prices",
     "prices with the widened adjustment added, narrowed; a top below its bottom kept; colours",
     ZonePrices},
    {"adjustment-before-narrowing",
     "the adjustment widened and added to the 64-bit price, the sum then narrowed: prices that "
     "32-bit reals do not hold, a top below its bottom",
     AdjustmentBeforeNarrowing},
    {"prices-beyond-32-bit",
     "prices beyond the largest 32-bit real narrowed as IEEE rounding does (the largest, or "
     "infinity); a NaN drawn as it is",
     PricesBeyond32Bit},
    {"inputs-read-every-call",
     "colour and adjustment read on every call: two instances with their own, changed between "
     "calculations",
     InputsReadEveryCall},
    {"text-read-every-open", "each instance's own text input, as it stands, at each of its opens",
     TextReadEveryOpen},
    {"drawing-numbers",
     "drawing numbers searched from the last one taken, numbers in use skipped, across two charts",
     DrawingNumbersCase},
    {"drawing-refused", "a drawing the host refuses is not added again, and its number stays taken",
     DrawingRefused},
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

// What the cases cannot establish, kept as text beside them so that a passing run is not read as
// covering it.
const std::vector<const char*> kUnchecked = {
    "a write past the end of the drawing request, or of any other local of the study: it damages "
    "the study's own stack, which a host sees only by chance (a crash or a wrong value in any "
    "case); reader-calling-convention fails only on the stack moving the same way at every call",
    "what the study does besides its calls to the host and the reader (files, messages, threads, "
    "memory): the cases watch those calls only",
};

}  // namespace

const std::vector<const char*>& UncheckedRules() { return kUnchecked; }

const std::vector<ContractCase>& ContractCases() { return kCases; }

// Needs the exact name and gives null when there is none, which the caller must check. The pointer
// leads into the constant table and stays good while the program runs.
const ContractCase* FindCase(const std::string& name) {
    for (const ContractCase& c : kCases)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace bz::check
