// What a contract case works with, inside its own process: the study library loaded as a host
// loads it, study instances with host records of their own on one recording chart, and the
// scripted reader at the fixed path on the current drive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/check/check_reader/check_reader_control.h"
#include "standins/host_runtime/host_record.h"
#include "standins/host_runtime/recording_chart.h"
#include "standins/host_runtime/study_library.h"

namespace bz::check {

// One instance of the study on a chart: its host record (inputs, storage) and its bars.
struct StudyInstance {
    host_runtime::HostRecord record;
    std::vector<double> bar_times;
    // What its calculation and last calls were made with: the call (counting from 1) from which
    // each setting held.
    std::vector<std::pair<int, std::string>> settings;
    int calls = 0;
};

class CaseHost {
  public:
    CaseHost(std::string study_path, host_runtime::StudyLibrary study);

    // A new instance on chart `chart_number`, after its defaults call when `defaults` is set.
    StudyInstance& AddInstance(std::int32_t chart_number, bool defaults = true);
    void Defaults(StudyInstance& instance);
    // A calculation call for bar `bar` (the bars are the instance's `bar_times`).
    void Calculate(StudyInstance& instance, std::int32_t bar);
    void LastCall(StudyInstance& instance, std::int32_t bar);
    void Call(StudyInstance& instance);  // the record as it stands

    // The scripted reader at \Brackmoor\BRKZoneReader.dll, loaded on first use (by the study too,
    // then the same library). False, with `error` set, when it cannot be loaded.
    bool Script(const ReaderScript& script, std::string& error);
    // Every reader call since the last script, one per line.
    std::vector<std::string> ReaderLog() const;
    std::vector<StackMark> StackMarks() const;
    // The reader's calls and the chart's in the order they came, since the last script.
    std::vector<std::string> CallLog();

    // What the case set: the reader's script and each instance's chart, bars, text input, colour
    // and adjustment (with the call from which each holds, where they changed).
    std::string Given() const;

    // While set, AddDrawing answers 0: the host did not take the drawing.
    bool refuse_drawings = false;

    std::string study_path;  // as given on the command line
    host_runtime::StudyLibrary study;
    std::vector<std::string> chart_log;  // DrawingExists and AddDrawing calls
    host_runtime::RecordingChart chart{chart_log};

  private:
    bool LoadReader(std::string& error);
    void NoteSettings(StudyInstance& instance);
    void MergeReaderCalls();
    static std::int32_t DrawingExists(std::int32_t chart_number, std::int32_t drawing_number);
    static std::int32_t AddDrawing(host::DrawingRequest* request);

    std::int32_t (*chart_exists_)(std::int32_t, std::int32_t) = nullptr;
    std::int32_t (*chart_add_)(host::DrawingRequest*) = nullptr;
    std::optional<ReaderScript> script_given_;
    std::vector<std::string> call_log_;
    std::size_t reader_calls_merged_ = 0;

    std::vector<std::unique_ptr<StudyInstance>> instances_;
    ScriptEntry script_ = nullptr;
    LogEntry log_ = nullptr;
    StackMarksEntry marks_ = nullptr;
};

// The script as a failure's message gives it.
std::string ScriptText(const ReaderScript& script);

// A script with `date_count` dates from `dates` and `zone_count` zones each, prices top
// 100 + 10 i + z and bottom 1 below, every open succeeding with handles 1, 2, ...
ReaderScript MakeScript(const std::vector<double>& dates, std::int32_t zone_count);

// True when a library at the fixed reader path is loaded in this process.
bool ReaderLibraryLoaded();

// The reader's folder (\Brackmoor) on the current drive, as this build's file calls want it.
std::string ReaderFolder();

}  // namespace bz::check
