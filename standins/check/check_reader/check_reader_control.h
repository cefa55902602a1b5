// The scripted zone reader of the contract cases: besides the seven entry points it exports a
// control surface, plain C records only, through which a case scripts what the reader answers and
// reads back every call it received.
#pragma once

#include <cstdint>

namespace bz::check {

inline constexpr int kScriptMaxOpens = 8;
inline constexpr int kScriptMaxDates = 16;
inline constexpr int kScriptMaxZones = 4;

struct ReaderScript {
    std::int32_t open_result_count;  // results of successive opens; the last one repeats
    std::int32_t open_results[kScriptMaxOpens];
    std::int32_t date_count;  // what QLXDateCount and QLXZoneCount answer
    std::int32_t zone_count;
    std::int32_t dates_given;  // dates at indices from this on answer NaN
    double dates[kScriptMaxDates];
    double tops[kScriptMaxDates][kScriptMaxZones];
    double bottoms[kScriptMaxDates][kScriptMaxZones];
};

// Where the stack stood when an entry point was entered: a caller that cleans up after a call the
// entry point already cleaned up drifts, so calls from one loop then enter at different depths.
struct StackMark {
    char entry[16];
    std::uint64_t address;
};

// The control exports, looked up by these names (C calling convention).
using ScriptEntry = void (*)(const ReaderScript* script);
using LogEntry = std::int32_t (*)(char* buffer, std::int32_t capacity);
using StackMarksEntry = std::int32_t (*)(StackMark* marks, std::int32_t capacity);
inline constexpr char kScriptExport[] = "CheckReaderScript";
inline constexpr char kLogExport[] = "CheckReaderLog";
inline constexpr char kStackMarksExport[] = "CheckReaderStackMarks";

}  // namespace bz::check
