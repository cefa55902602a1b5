#include "study/driver.h"

#include <cstring>
#include <limits>

#include "host/host_array.h"
#include "reader/reader_binding.h"
#include "study/day_numbers.h"
#include "study/zone_drawing.h"
#include "study/zone_state.h"

namespace bz::study {
namespace {

// The reader takes at most this many characters of the text input.
constexpr std::size_t kOpenTextLength = 255;

void OpenZoneSet(ZoneState& state, const host::HostString& text_input,
                 const reader::ReaderBinding& reader) {
    // A zone set still held is closed first: each open would otherwise strand one in the reader.
    if (state.Initialized == 1 && state.ReaderHandle >= 1) reader.QLXDel(state.ReaderHandle);

    state = ZoneState{0, 0, -1, 0, 0, 0};
    char text[kOpenTextLength + 1];
    const char* input = host::HostStringText(text_input);
    std::size_t length = 0;
    while (length < kOpenTextLength && input[length] != '\0') ++length;
    std::memcpy(text, input, length);
    text[length] = '\0';

    state.ReaderHandle = reader.QLXNewSlash(text);
    if (state.ReaderHandle < 1) {
        state.OpenFailed = 1;
    } else {
        state.DateCount = reader.QLXDateCount(state.ReaderHandle);
        state.ZoneCount = reader.QLXZoneCount(state.ReaderHandle);
    }
    state.Initialized = 1;
}

// The first bar, and every bar whose day is later than the day of the bar before it.
[[gnu::always_inline]] inline bool StartsADay(host::StudyInterface& sc) {
    const std::int32_t index = sc.BarIndex;
    const double now = host::HostArrayElement(sc.BarDateTimes, index);
    const std::int32_t previous_index =
        index > std::numeric_limits<std::int32_t>::min() ? index - 1 : -1;
    const double before = host::HostArrayElement(sc.BarDateTimes, previous_index);
    return BarDay(now) > BarDay(before) || index == 0;
}

// Drawing: an instance whose open failed draws nothing; the others draw the day's zones on the
// first bar and on every bar that starts a later day.
// The inputs' values are read only then: a bar that starts no day needs none of them.
[[gnu::always_inline]] inline void DrawIfADayStarts(host::StudyInterface& sc,
                                                    const reader::ReaderBinding& reader,
                                                    const ZoneState& state,
                                                    const InputRecords& inputs) {
    if (state.OpenFailed != 0) return;
    if (!StartsADay(sc)) return;
    DrawDayZones(sc, reader, state, ReadZoneInputs(inputs));
}

// A call that opens a zone set, or the last call: kept apart from the call for an ordinary bar,
// which then needs no more than the checks and the day gate.
[[gnu::noinline]] void RunOpeningOrLastCall(host::StudyInterface& sc,
                                            const reader::ReaderBinding& reader, ZoneState& state,
                                            const InputRecords& inputs) {
    if (state.Initialized == 0 || sc.BarIndex < 1) OpenZoneSet(state, sc.TextInput, reader);
    if (sc.IsLastCall != 0) {
        if (state.ReaderHandle >= 0) {
            reader.QLXDel(state.ReaderHandle);
            state.ReaderHandle = -1;
        }
        state.Initialized = 0;
        return;
    }
    DrawIfADayStarts(sc, reader, state, inputs);
}

}  // namespace

void RunStudyCall(host::StudyInterface& sc, const InputRecords& inputs) {
    sc.HostSetting8 = 0;

    if (!reader::ApplyLoadRule()) return;
    const reader::ReaderBinding& reader = reader::ProcessReaderBinding();
    ZoneState& state = *static_cast<ZoneState*>(sc.InstanceStorage);

    if (state.Initialized == 0 || sc.BarIndex < 1 || sc.IsLastCall != 0) {
        RunOpeningOrLastCall(sc, reader, state, inputs);
        return;
    }
    DrawIfADayStarts(sc, reader, state, inputs);
}

}  // namespace bz::study
