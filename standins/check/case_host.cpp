/*
 * Plays the host to a study library for one contract case: it sets up study instances on a shared
 * chart, calls the study for defaults, calculations and last calls, and keeps a record of what it
 * was given and did. Drawing operations pass through static functions that log them before the
 * chart handles them. The scripted reader keeps a log of its own, whose new lines are merged in
 * before each drawing entry, so that CallLog gives one sequence. Script has to succeed before
 * there is a reader log or any stack marks to read.
 */
#include "standins/check/case_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/platform.h"
#include "reader/reader_binding.h"
#include "standins/check/expectations.h"
#include "standins/common/reader_site.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace bz::check {
namespace {

CaseHost* active = nullptr;  // the drawing operations' host: one per case's process

// The element that the host's array rule gives, without asking for data that is missing.
const host::StudyInput* InputAt(const host::HostArray<host::StudyInput>& inputs, int index) {
    // Null means the inputs are not there yet, which NoteSettings reports as such.
    if (inputs.Data == nullptr) return nullptr;
    // Summed in 64 bits, as two large 32-bit counts could overflow.
    const std::int64_t size = std::int64_t{inputs.Count} + inputs.ExtraCount;
    if (inputs.Count <= 0 || size <= 0) return &inputs.Default;
    // An index past the end gives the last element: with Count 2 and ExtraCount 0, index 5 reads
    // Data[1].
    return &inputs.Data[index < size ? index : size - 1];
}

std::string Reals(const double* values, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? ", " : "") + ToText(values[i]);
    return text;
}

}  // namespace

CaseHost::CaseHost(std::string path, host_runtime::StudyLibrary library)
    : study_path(std::move(path)), study(std::move(library)) {
    // The drawing operations are plain functions without an object, so they find the host through
    // this pointer. A second CaseHost would take over the calls of the first.
    active = this;
}

// Each instance is held by its own pointer, so the returned reference stays valid when later
// instances make the vector grow. Without defaults the study is not called here at all.
StudyInstance& CaseHost::AddInstance(std::int32_t chart_number, bool defaults) {
    instances_.push_back(std::make_unique<StudyInstance>());
    StudyInstance& instance = *instances_.back();
    instance.record.sc.ChartNumber = chart_number;
    chart.Attach(instance.record.sc);
    // Kept after Attach and before the replacement below: these are the chart's own operations,
    // which the logging ones call on. Saved later, they would be the logging ones and call
    // themselves without end.
    chart_exists_ = instance.record.sc.DrawingExists;
    chart_add_ = instance.record.sc.AddDrawing;
    instance.record.sc.DrawingExists = DrawingExists;
    instance.record.sc.AddDrawing = AddDrawing;
    if (defaults) Defaults(instance);
    return instance;
}

std::int32_t CaseHost::DrawingExists(std::int32_t chart_number, std::int32_t drawing_number) {
    // Reader calls made since the last entry happened before this one, so they go into the log
    // first.
    active->MergeReaderCalls();
    active->call_log_.push_back("DrawingExists(" + std::to_string(chart_number) + "," +
                                std::to_string(drawing_number) + ")");
    return active->chart_exists_(chart_number, drawing_number);
}

std::int32_t CaseHost::AddDrawing(host::DrawingRequest* request) {
    active->MergeReaderCalls();
    active->call_log_.push_back("AddDrawing(" + std::to_string(request->ChartNumber) + "," +
                                std::to_string(request->DrawingNumber) + ")");
    // Read before the chart gets the request, which it could change through the pointer.
    const std::int32_t number = request->DrawingNumber, chart_number = request->ChartNumber;
    const std::int32_t taken = active->chart_add_(request);
    if (!active->refuse_drawings) return taken;
    // A refusal takes the drawing back out of the chart, number and all, and answers 0 to the
    // study.
    active->chart.in_use[chart_number].erase(number);
    active->chart.drawings.pop_back();
    return 0;
}

// The reader's whole log is read each time and only the lines past the count are added: with 3
// merged and 5 in the log, the fourth and fifth.
void CaseHost::MergeReaderCalls() {
    const std::vector<std::string> reader = ReaderLog();
    for (; reader_calls_merged_ < reader.size(); ++reader_calls_merged_)
        call_log_.push_back(reader[reader_calls_merged_]);
}

std::vector<std::string> CaseHost::CallLog() {
    // Brings in the reader calls made after the last drawing operation.
    MergeReaderCalls();
    return call_log_;
}

// Counts the call and notes the settings the study is about to see. Defaults does not come through
// here, so call 1 is the first calculation or last call.
void CaseHost::NoteSettings(StudyInstance& instance) {
    ++instance.calls;
    const host::StudyInterface& sc = instance.record.sc;
    std::string text = "text " + ToText(host_runtime::Text(sc.TextInput));
    const host::StudyInput* colour = InputAt(sc.Inputs, 0);
    const host::StudyInput* adjustment = InputAt(sc.Inputs, 1);
    if (colour == nullptr) {
        text += ", inputs not provided yet";
    } else {
        text += ", colour " + ToText(host::InputInteger(*colour)) + ", adjustment " +
                ToText(host::InputReal(*adjustment));
    }
    // Only a change is noted: three calls with the same settings leave a single entry, under call
    // 1.
    if (instance.settings.empty() || instance.settings.back().second != text)
        instance.settings.emplace_back(instance.calls, text);
}

std::string CaseHost::Given() const {
    std::string text = script_given_ ? "reader: " + ScriptText(*script_given_) : "";
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        const StudyInstance& instance = *instances_[i];
        text += (text.empty() ? "" : "; ") + std::string("instance ") + std::to_string(i + 1) +
                " on chart " + std::to_string(instance.record.sc.ChartNumber) + ", bars [" +
                Reals(instance.bar_times.data(), instance.bar_times.size()) + "]";
        for (const auto& [call, setting] : instance.settings)
            text +=
                (call == 1 ? ": "
                           : "; from its calculation or last call " + std::to_string(call) + ": ") +
                setting;
    }
    return text;
}

// Prints a script whose counts may be wrong on purpose: the counts are shown as given, while the
// loops run on clamped ones and stay inside the arrays. An open count of 0 still shows one answer.
std::string ScriptText(const ReaderScript& script) {
    std::string text = "opens answer [";
    const int opens = std::clamp(script.open_result_count, 1, kScriptMaxOpens);
    for (int i = 0; i < opens; ++i)
        text += (i > 0 ? ", " : "") + std::to_string(script.open_results[i]);
    const int dates = std::clamp(script.dates_given, 0, kScriptMaxDates);
    text += "], date count " + std::to_string(script.date_count) + ", zone count " +
            std::to_string(script.zone_count) + ", dates [" + Reals(script.dates, dates) + "]";
    const int zones = std::clamp(script.zone_count, 0, kScriptMaxZones);
    // Prices are shown only for dates both counted and given: a date count of 3 with 2 dates given
    // shows 2, and a negative count none.
    const int priced = std::clamp(script.date_count, 0, dates);
    if (zones > 0 && priced > 0) {
        text += ", top/bottom by date [";
        for (int i = 0; i < priced; ++i) {
            text += i > 0 ? "; " : "";
            for (int z = 0; z < zones; ++z)
                text += (z > 0 ? ", " : "") + ToText(script.tops[i][z]) + "/" +
                        ToText(script.bottoms[i][z]);
        }
        text += "]";
    }
    return text;
}

void CaseHost::Defaults(StudyInstance& instance) {
    instance.record.sc.IsDefaultsCall = 1;
    Call(instance);
    // Cleared at once, or the next calculation would reach the study as another defaults call.
    instance.record.sc.IsDefaultsCall = 0;
}

void CaseHost::Calculate(StudyInstance& instance, std::int32_t bar) {
    // Set again before every call, so a case can change bar_times between calls. The settings are
    // noted before the study runs, as it may write to them.
    instance.record.SetBarTimes(instance.bar_times);
    instance.record.sc.BarIndex = bar;
    instance.record.sc.IsLastCall = 0;
    NoteSettings(instance);
    Call(instance);
}

void CaseHost::LastCall(StudyInstance& instance, std::int32_t bar) {
    instance.record.SetBarTimes(instance.bar_times);
    instance.record.sc.BarIndex = bar;
    instance.record.sc.IsLastCall = 1;
    NoteSettings(instance);
    Call(instance);
    // Reset so that the flag does not outlast this call.
    instance.record.sc.IsLastCall = 0;
}

void CaseHost::Call(StudyInstance& instance) { study.study(&instance.record.sc); }

bool CaseHost::LoadReader(std::string& error) {
    // script_ is set only when all three entry points were found, so it also stands for the other
    // two.
    if (script_ != nullptr) return true;
    const platform::Calls& system = platform::SystemCalls();
    platform::ModuleHandle module = system.LoadLibraryA(reader::kZoneReaderPath);
    if (module == nullptr) {
        error = std::string("the scripted reader cannot be loaded from ") + reader::kZoneReaderPath;
        return false;
    }
    script_ = reinterpret_cast<ScriptEntry>(system.GetProcAddress(module, kScriptExport));
    log_ = reinterpret_cast<LogEntry>(system.GetProcAddress(module, kLogExport));
    marks_ = reinterpret_cast<StackMarksEntry>(system.GetProcAddress(module, kStackMarksExport));
    if (script_ == nullptr || log_ == nullptr || marks_ == nullptr) {
        // Cleared so that a later try does not take the early return above with an entry point
        // missing.
        script_ = nullptr;
        error = std::string(reader::kZoneReaderPath) + " is not the scripted reader";
        return false;
    }
    return true;
}

// If the reader cannot be loaded, the earlier script and log stay as they were. Otherwise the call
// log starts empty and merging begins again at the reader's first line.
bool CaseHost::Script(const ReaderScript& script, std::string& error) {
    if (!LoadReader(error)) return false;
    MergeReaderCalls();
    script_(&script);
    script_given_ = script;
    reader_calls_merged_ = 0;
    call_log_.clear();
    return true;
}

std::vector<std::string> CaseHost::ReaderLog() const {
    std::vector<std::string> lines;
    if (log_ == nullptr) return lines;
    // The first call, without a buffer, gives the length; the extra character is room for the
    // closing zero, which the resize below drops again. A length of 12 makes a buffer of 13.
    std::string text(static_cast<std::size_t>(log_(nullptr, 0)) + 1, '\0');
    log_(text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(text.size() - 1);
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<StackMark> CaseHost::StackMarks() const {
    if (marks_ == nullptr) return {};
    // Asked twice like the log, but the answer counts marks and needs no closing zero.
    std::vector<StackMark> marks(static_cast<std::size_t>(marks_(nullptr, 0)));
    marks_(marks.data(), static_cast<std::int32_t>(marks.size()));
    return marks;
}

// Every open succeeds with a number of its own, from 1 up. More dates than kScriptMaxDates leave
// date_count at the full number while only those that fit are copied.
ReaderScript MakeScript(const std::vector<double>& dates, std::int32_t zone_count) {
    ReaderScript script{};
    script.open_result_count = kScriptMaxOpens;
    for (int i = 0; i < kScriptMaxOpens; ++i) script.open_results[i] = i + 1;
    script.date_count = static_cast<std::int32_t>(dates.size());
    script.zone_count = zone_count;
    script.dates_given = script.date_count;
    for (int i = 0; i < kScriptMaxDates; ++i) {
        if (i < script.dates_given) script.dates[i] = dates[i];
        for (int z = 0; z < kScriptMaxZones; ++z) {
            // Prices tell their date and zone: date 2, zone 3 has top 123 and bottom 122. Slots
            // beyond the counts are filled too.
            script.tops[i][z] = 100.0 + 10.0 * i + z;
            script.bottoms[i][z] = 99.0 + 10.0 * i + z;
        }
    }
    return script;
}

std::string ReaderFolder() {
    std::string error;
    const std::optional<standins::ReaderSite> site = standins::FindReaderSite("", error);
    // An empty string means that no reader site was found; the reason is dropped.
    return site ? site->folder : std::string();
}

bool ReaderLibraryLoaded() {
    std::string error;
    const std::optional<standins::ReaderSite> site = standins::FindReaderSite("", error);
    if (!site) return false;
#if defined(_WIN32)
    // Looks the module up without loading it or adding a reference.
    return GetModuleHandleA(site->library.c_str()) != nullptr;
#else
    // RTLD_NOLOAD gives a handle only for a library already loaded, but that handle counts as a
    // reference. Without the dlclose, asking would itself keep the library loaded.
    void* module = dlopen(site->library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) dlclose(module);
    return module != nullptr;
#endif
}

}  // namespace bz::check
