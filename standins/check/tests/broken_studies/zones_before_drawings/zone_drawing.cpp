// The study's zone drawing, but the prices of a date's zones are all asked for before any is
// drawn.
#include "study/zone_drawing.h"

#include "host/drawing_request.h"
#include "host/host_array.h"
#include "study/day_numbers.h"
#include "study/drawing_numbers.h"

namespace bz::study {
namespace {

// Values the study gives the host fields of its rectangles.
constexpr std::int32_t kHost40 = 0;
constexpr std::int32_t kHost284 = 12;
constexpr std::int32_t kHost288 = 1;
constexpr std::int32_t kHost292 = 3;

// One zone of the reader's zone set, on the bar's day.
struct ZoneOfDay {
    std::int32_t date_index;
    std::int32_t zone_index;
    std::int32_t bar_day;
};

void DrawZone(const host::StudyInterface& sc, const reader::ReaderBinding& reader,
              const ZoneState& state, ZoneOfDay zone, ZoneInputs inputs) {
    const double adjustment = inputs.adjustment;
    const double top =
        reader.QLXZoneTop(state.ReaderHandle, zone.date_index, zone.zone_index) + adjustment;
    const double bottom =
        reader.QLXZoneBot(state.ReaderHandle, zone.date_index, zone.zone_index) + adjustment;
    const std::int32_t number = NextDrawingNumber(sc, sc.ChartNumber);

    host::DrawingRequest request;
    host::ResetDrawingRequest(request);
    request.ChartNumber = sc.ChartNumber;
    request.DrawingNumber = number;
    request.Host40 = kHost40;
    request.Host288 = kHost288;
    request.Host284 = kHost284;
    request.Host292 = kHost292;
    request.FirstColor = static_cast<std::uint32_t>(inputs.color);
    request.SecondColor = static_cast<std::uint32_t>(inputs.color);
    request.FirstDateTime = static_cast<double>(zone.bar_day);
    request.SecondDateTime = static_cast<double>(zone.bar_day) + 1.0;
    request.FirstPrice = NarrowToFloat(top);
    request.SecondPrice = NarrowToFloat(bottom);
    sc.AddDrawing(&request);
    host::DestroyDrawingRequest(request);
}

}  // namespace

void DrawDayZones(host::StudyInterface& sc, const reader::ReaderBinding& reader,
                  const ZoneState& state, ZoneInputs inputs) {
    if (state.DateCount <= 0) return;
    const std::int32_t bar_day = BarDay(host::HostArrayElement(sc.BarDateTimes, sc.BarIndex));
    const ReaderDateWindow window = ReaderDateWindowOf(bar_day);
    for (std::int32_t date_index = 0; date_index < state.DateCount; ++date_index) {
        const double date = reader.QLXDate(state.ReaderHandle, date_index);
        if (window.Excludes(date) || ReaderDateDay(date) != bar_day) continue;
        // Every zone's prices asked for first (the reader answers the same again), then drawn.
        for (std::int32_t zone_index = 0; zone_index < state.ZoneCount; ++zone_index) {
            reader.QLXZoneTop(state.ReaderHandle, date_index, zone_index);
            reader.QLXZoneBot(state.ReaderHandle, date_index, zone_index);
        }
        for (std::int32_t zone_index = 0; zone_index < state.ZoneCount; ++zone_index) {
            DrawZone(sc, reader, state, {date_index, zone_index, bar_day}, inputs);
        }
    }
}

}  // namespace bz::study
