#include "standins/check/case_host.h"

#include <cstdlib>
#include <sstream>

#include "platform/platform.h"
#include "reader/reader_binding.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace bz::check {

CaseHost::CaseHost(std::string path, chart_host::StudyLibrary library)
    : study_path(std::move(path)), study(std::move(library)) {}

StudyInstance& CaseHost::AddInstance(std::int32_t chart_number, bool defaults) {
    instances_.push_back(std::make_unique<StudyInstance>());
    StudyInstance& instance = *instances_.back();
    instance.record.sc.ChartNumber = chart_number;
    chart.Attach(instance.record.sc);
    if (defaults) Defaults(instance);
    return instance;
}

void CaseHost::Defaults(StudyInstance& instance) {
    instance.record.sc.IsDefaultsCall = 1;
    Call(instance);
    instance.record.sc.IsDefaultsCall = 0;
}

void CaseHost::Calculate(StudyInstance& instance, std::int32_t bar) {
    instance.record.SetBarTimes(instance.bar_times);
    instance.record.sc.BarIndex = bar;
    instance.record.sc.IsLastCall = 0;
    Call(instance);
}

void CaseHost::LastCall(StudyInstance& instance, std::int32_t bar) {
    instance.record.SetBarTimes(instance.bar_times);
    instance.record.sc.BarIndex = bar;
    instance.record.sc.IsLastCall = 1;
    Call(instance);
    instance.record.sc.IsLastCall = 0;
}

void CaseHost::Call(StudyInstance& instance) { study.study(&instance.record.sc); }

bool CaseHost::LoadReader(std::string& error) {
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
        script_ = nullptr;
        error = std::string(reader::kZoneReaderPath) + " is not the scripted reader";
        return false;
    }
    return true;
}

bool CaseHost::Script(const ReaderScript& script, std::string& error) {
    if (!LoadReader(error)) return false;
    script_(&script);
    return true;
}

std::vector<std::string> CaseHost::ReaderLog() const {
    std::vector<std::string> lines;
    if (log_ == nullptr) return lines;
    std::string text(static_cast<std::size_t>(log_(nullptr, 0)) + 1, '\0');
    log_(text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(text.size() - 1);
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<StackMark> CaseHost::StackMarks() const {
    if (marks_ == nullptr) return {};
    std::vector<StackMark> marks(static_cast<std::size_t>(marks_(nullptr, 0)));
    marks_(marks.data(), static_cast<std::int32_t>(marks.size()));
    return marks;
}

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
            script.tops[i][z] = 100.0 + 10.0 * i + z;
            script.bottoms[i][z] = 99.0 + 10.0 * i + z;
        }
    }
    return script;
}

std::string ReaderFolder() {
#if defined(_WIN32)
    return "\\Brackmoor";
#else
    const char* root = std::getenv("BRACKMOOR_DRIVE_ROOT");
    return std::string(root != nullptr ? root : "") + "/Brackmoor";
#endif
}

bool ReaderLibraryLoaded() {
#if defined(_WIN32)
    char directory[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof directory, directory);
    const std::string path = std::string(directory, 2) + reader::kZoneReaderPath;
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    const std::string path = ReaderFolder() + "/BRKZoneReader.dll";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) dlclose(module);
    return module != nullptr;
#endif
}

}  // namespace bz::check
