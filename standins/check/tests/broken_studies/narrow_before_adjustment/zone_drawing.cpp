// The study's zone drawing, but each price is narrowed to a 32-bit real before the adjustment is
// added to it.
#include "study/zone_drawing.h"

#include "host/drawing_request.h"
#include "host/host_array.h"
#include "study/day_numbers.h"
#include "study/drawing_numbers.h"

namespace bz::study {
namespace {

// DrawDayZones fills this by position, and all three fields have the same type, so reordering them
// would compile and silently mix up the indices.
struct ZoneOfDay {
    std::int32_t date_index;
    std::int32_t zone_index;
    std::int32_t bar_day;
};

#ifndef BROKEN_PRICE
// Guarded so that a file including this one can supply its own sum. Here a price of 16777217 first
// becomes 16777216, the nearest 32-bit real, so adding 1 gives at most 16777217 instead of
// 16777218.
#define BROKEN_PRICE(price, adjustment) (NarrowToFloat(price) + (adjustment))
#endif

void DrawZone(const host::StudyInterface& sc, const reader::ReaderBinding& reader,
              const ZoneState& state, ZoneOfDay zone, ZoneInputs inputs) {
    const double top = reader.QLXZoneTop(state.ReaderHandle, zone.date_index, zone.zone_index);
    const double bottom = reader.QLXZoneBot(state.ReaderHandle, zone.date_index, zone.zone_index);
    const std::int32_t number = NextDrawingNumber(sc, sc.ChartNumber);

    host::DrawingRequest request;
    host::ResetDrawingRequest(request);
    request.ChartNumber = sc.ChartNumber;
    request.DrawingNumber = number;
    request.Host40 = 0;
    request.Host288 = 1;
    request.Host284 = 12;
    request.Host292 = 3;
    request.FirstColor = static_cast<std::uint32_t>(inputs.color);
    request.SecondColor = static_cast<std::uint32_t>(inputs.color);
    request.FirstDateTime = static_cast<double>(zone.bar_day);
    // The rectangle covers one whole day: for day 45000 it runs from 45000.0 to 45001.0.
    request.SecondDateTime = static_cast<double>(zone.bar_day) + 1.0;
    request.FirstPrice = BROKEN_PRICE(top, inputs.adjustment);
    request.SecondPrice = BROKEN_PRICE(bottom, inputs.adjustment);
    // The request is destroyed only after the host has been handed it, as the call takes its
    // address.
    sc.AddDrawing(&request);
    host::DestroyDrawingRequest(request);
}

}  // namespace

void DrawDayZones(host::StudyInterface& sc, const reader::ReaderBinding& reader,
                  const ZoneState& state, ZoneInputs inputs) {
    if (state.DateCount <= 0) return;
    const std::int32_t bar_day = BarDay(host::HostArrayElement(sc.BarDateTimes, sc.BarIndex));
    for (std::int32_t date_index = 0; date_index < state.DateCount; ++date_index) {
        const double date = reader.QLXDate(state.ReaderHandle, date_index);
        // The search goes on after a match, so if the reader lists a day twice, the zones of both
        // entries are drawn.
        if (ReaderDateDay(date) != bar_day) continue;
        for (std::int32_t zone_index = 0; zone_index < state.ZoneCount; ++zone_index)
            DrawZone(sc, reader, state, {date_index, zone_index, bar_day}, inputs);
    }
}

}  // namespace bz::study
