// The scripted reader library: the test kit's scripted reader behind the seven exported entry
// points, with the control exports of check_reader_control.h.
#include <cstring>
#include <string>
#include <vector>

#include "reader/zone_reader_api.h"
#include "standins/check/check_reader/check_reader_control.h"
#include "standins/host_runtime/scripted_reader.h"

#if defined(_WIN32)
// The used and externally_visible attributes keep an entry point in the library although nothing
// inside the library calls it.
#define CHECK_READER_EXPORT extern "C" __attribute__((used, externally_visible))
#else
// Default visibility keeps the exports findable by name even in a build that hides its symbols.
#define CHECK_READER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace bz;

// The state behind all the exports. The reader is built on log, so log must stay declared before
// it, and the object must not be copied or moved, or the reader would go on writing to the old
// log.
struct ScriptedLibrary {
    std::vector<std::string> log;
    host_runtime::ScriptedReader reader{log};
    check::ReaderScript script{};
    std::vector<check::StackMark> marks;
    std::map<std::string, platform::EntryPoint> entries =
        host_runtime::ScriptedReader::EntryPoints();
};

// Built on first use and then shared by the entry points and the control exports, which is how a
// script set through one is seen by the others.
ScriptedLibrary& Library() {
    static ScriptedLibrary library;
    return library;
}

// Notes the stack position of the call, then hands back the test kit's function of the same name,
// which the entry point calls with its own arguments. Marks are comparable between calls of one
// entry point, not between different ones.
template <typename Entry>
Entry Forward(const char* name) {
    ScriptedLibrary& library = Library();
    check::StackMark mark{};
    // Copies at most 15 characters; the zeroed mark supplies the terminator.
    std::strncpy(mark.entry, name, sizeof mark.entry - 1);
    mark.address = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    library.marks.push_back(mark);
    // A name that is not in the kit's table throws here rather than giving a null function.
    return reinterpret_cast<Entry>(library.entries.at(name));
}

// Counts are passed to the reader unclamped, so a script may announce more dates or zones than its
// tables hold; such an index answers 0.0 instead of reading past the table.
double Price(const double (&prices)[check::kScriptMaxDates][check::kScriptMaxZones], int date,
             int zone) {
    if (date < 0 || date >= check::kScriptMaxDates || zone < 0 || zone >= check::kScriptMaxZones)
        return 0.0;
    return prices[date][zone];
}

}  // namespace

// Each entry point keeps a frame of its own, so that its frame address tells the caller's depth.
#define CHECK_READER_ENTRY __attribute__((noinline, optimize("no-omit-frame-pointer")))

CHECK_READER_EXPORT CHECK_READER_ENTRY reader::ReaderHandle BRK_READER_CALL
QLXNewSlash(const char* text) {
    return Forward<reader::NewSlashEntry>(reader::kNewSlashName)(text);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY void BRK_READER_CALL QLXDel(reader::ReaderHandle handle) {
    Forward<reader::DelEntry>(reader::kDelName)(handle);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY std::int32_t BRK_READER_CALL
QLXDateCount(reader::ReaderHandle handle) {
    return Forward<reader::CountEntry>(reader::kDateCountName)(handle);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY std::int32_t BRK_READER_CALL
QLXZoneCount(reader::ReaderHandle handle) {
    return Forward<reader::CountEntry>(reader::kZoneCountName)(handle);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY double BRK_READER_CALL QLXDate(reader::ReaderHandle handle,
                                                                      std::int32_t date_index) {
    return Forward<reader::DateEntry>(reader::kDateName)(handle, date_index);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY double BRK_READER_CALL
QLXZoneTop(reader::ReaderHandle handle, std::int32_t date_index, std::int32_t zone_index) {
    return Forward<reader::PriceEntry>(reader::kZoneTopName)(handle, date_index, zone_index);
}

CHECK_READER_EXPORT CHECK_READER_ENTRY double BRK_READER_CALL
QLXZoneBot(reader::ReaderHandle handle, std::int32_t date_index, std::int32_t zone_index) {
    return Forward<reader::PriceEntry>(reader::kZoneBotName)(handle, date_index, zone_index);
}

// Keeps its own copy, so the caller's script may go away after the call. Log and marks are
// emptied, so what is read back later belongs to this script alone.
CHECK_READER_EXPORT void CheckReaderScript(const check::ReaderScript* script) {
    ScriptedLibrary& library = Library();
    library.script = *script;
    library.log.clear();
    library.marks.clear();
    host_runtime::ScriptedReader& reader = library.reader;
    const check::ReaderScript& s = library.script;
    // Clamped to the table: a count of 12 takes 8 results, a count of -1 takes none.
    const int opens = s.open_result_count < 1                        ? 0
                      : s.open_result_count > check::kScriptMaxOpens ? check::kScriptMaxOpens
                                                                     : s.open_result_count;
    reader.open_results.assign(s.open_results, s.open_results + opens);
    // The last result repeats for further opens, so the list needs at least one entry; without
    // any, opens give 1.
    if (reader.open_results.empty()) reader.open_results.push_back(1);
    reader.date_count = s.date_count;
    reader.zone_count = s.zone_count;
    const int dates = s.dates_given < 0                        ? 0
                      : s.dates_given > check::kScriptMaxDates ? check::kScriptMaxDates
                                                               : s.dates_given;
    reader.dates.assign(s.dates, s.dates + dates);
    // Prices are looked up in the stored script when asked for, so no pointer to the caller's
    // script is kept.
    reader.top = [](std::int32_t i, std::int32_t z) { return Price(Library().script.tops, i, z); };
    reader.bottom = [](std::int32_t i, std::int32_t z) {
        return Price(Library().script.bottoms, i, z);
    };
}

// Returns the full length without the terminator, whatever was copied, so a caller can ask with a
// null buffer first and then come back with length + 1. With the single line QLXDel(1) it returns
// 10, newline included; a capacity of 5 then receives 4 characters and the terminator.
CHECK_READER_EXPORT std::int32_t CheckReaderLog(char* buffer, std::int32_t capacity) {
    std::string text;
    for (const std::string& line : Library().log) text += line + '\n';
    if (buffer != nullptr && capacity > 0) {
        const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<std::int32_t>(text.size());
}

// Returns how many marks are kept, even when fewer fit, so a caller can size its array with a
// first call on null.
CHECK_READER_EXPORT std::int32_t CheckReaderStackMarks(check::StackMark* marks,
                                                       std::int32_t capacity) {
    const auto& kept = Library().marks;
    for (std::size_t i = 0; marks != nullptr && i < kept.size() && i < std::size_t(capacity); ++i)
        marks[i] = kept[i];
    return static_cast<std::int32_t>(kept.size());
}
