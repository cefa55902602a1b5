/*
 * Answers the zone reader's calls from scripted values through static functions that look like
 * library exports. They have no object argument, so a file-wide pointer, set on construction and
 * cleared on destruction, leads them to the script. Calls are therefore valid just while the
 * reader made last is alive, and keeping one at a time avoids losing the pointer early.
 */
#include "standins/host_runtime/scripted_reader.h"

#include <limits>

namespace bz::host_runtime {
namespace {

ScriptedReader* active = nullptr;

// Builds the log text of a call: a name N with the arguments 1, 0 and 2 gives N(1,0,2).
std::string Call(const char* name, std::initializer_list<std::int32_t> arguments) {
    std::string text(name);
    text += '(';
    for (std::int32_t argument : arguments) {
        // An opening bracket at the end means no argument has been written yet, so the first one
        // gets no comma.
        if (text.back() != '(') text += ',';
        text += std::to_string(argument);
    }
    text += ')';
    return text;
}

template <typename Entry>
platform::EntryPoint AsEntryPoint(Entry entry) {
    // Calling through the generic type is not valid; the caller has to cast back to the exact
    // signature first.
    return reinterpret_cast<platform::EntryPoint>(entry);
}

}  // namespace

ScriptedReader::ScriptedReader(std::vector<std::string>& log) : log_(log) { active = this; }

ScriptedReader::~ScriptedReader() { active = nullptr; }

std::map<std::string, platform::EntryPoint> ScriptedReader::EntryPoints() {
    using namespace reader;
    return {
        {kNewSlashName, AsEntryPoint(&NewSlash)},   {kDelName, AsEntryPoint(&Del)},
        {kZoneCountName, AsEntryPoint(&ZoneCount)}, {kDateCountName, AsEntryPoint(&DateCount)},
        {kDateName, AsEntryPoint(&Date)},           {kZoneBotName, AsEntryPoint(&ZoneBot)},
        {kZoneTopName, AsEntryPoint(&ZoneTop)},
    };
}

reader::ReaderHandle BRK_READER_CALL ScriptedReader::NewSlash(const char* text) {
    if (active->log_calls)
        active->log_.push_back(
            std::string(reader::kNewSlashName).append("(").append(text).append(")"));
    active->texts.push_back(text);
    const auto& results = active->open_results;
    // With open_results {1, -2} the opens return 1, -2, -2 and so on. The list must hold at least
    // one entry, since the index of the last one is size minus 1.
    const std::size_t at = active->opens_ < results.size() ? active->opens_ : results.size() - 1;
    ++active->opens_;
    // Results below 1 are refusals and open nothing; Del applies the same test, so the count
    // returns to 0 when each opened handle is closed once.
    if (results[at] >= 1) ++active->open_handles;
    return results[at];
}

void BRK_READER_CALL ScriptedReader::Del(reader::ReaderHandle handle) {
    if (active->log_calls) active->log_.push_back(Call(reader::kDelName, {handle}));
    if (handle >= 1) --active->open_handles;
}

std::int32_t BRK_READER_CALL ScriptedReader::DateCount(reader::ReaderHandle handle) {
    if (active->log_calls) active->log_.push_back(Call(reader::kDateCountName, {handle}));
    return active->date_count;
}

std::int32_t BRK_READER_CALL ScriptedReader::ZoneCount(reader::ReaderHandle handle) {
    if (active->log_calls) active->log_.push_back(Call(reader::kZoneCountName, {handle}));
    return active->zone_count;
}

double BRK_READER_CALL ScriptedReader::Date(reader::ReaderHandle handle, std::int32_t date_index) {
    if (active->log_calls) active->log_.push_back(Call(reader::kDateName, {handle, date_index}));
    const auto& dates = active->dates;
    return date_index >= 0 && static_cast<std::size_t>(date_index) < dates.size()
               ? dates[date_index]
               : std::numeric_limits<double>::quiet_NaN();
}

double BRK_READER_CALL ScriptedReader::ZoneTop(reader::ReaderHandle handle, std::int32_t date_index,
                                               std::int32_t zone_index) {
    if (active->log_calls)
        active->log_.push_back(Call(reader::kZoneTopName, {handle, date_index, zone_index}));
    return active->top(date_index, zone_index);
}

double BRK_READER_CALL ScriptedReader::ZoneBot(reader::ReaderHandle handle, std::int32_t date_index,
                                               std::int32_t zone_index) {
    if (active->log_calls)
        active->log_.push_back(Call(reader::kZoneBotName, {handle, date_index, zone_index}));
    return active->bottom(date_index, zone_index);
}

}  // namespace bz::host_runtime
