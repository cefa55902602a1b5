// The drawings on one chart, by drawing number, with who added each: the host's side of
// DrawingExists and AddDrawing.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/drawing_request.h"
#include "standins/chart_host/run/drawing_record.h"

namespace bz::chart_host {

// Owner of drawings that were on the chart before any study ran (a user's, say).
inline constexpr int kNoStudyInstance = 0;

// Why a chart refuses a drawing.
enum class Refusal : std::uint8_t {
    kNone,
    kRecordSize,     // RecordSize is not the record's size
    kRecordVersion,  // RecordVersion is not the host's
    kChartNumber,    // ChartNumber is not this chart's
    kNumberInUse,    // DrawingNumber is taken on the chart
};

// The refusal as the host reports it; the numbers are the request's own.
std::string RefusalText(Refusal refusal, std::int32_t record_size, std::int32_t record_version,
                        std::int32_t chart_number, std::int32_t drawing_number);

struct ChartDrawing {
    int owner;  // the study instance that added it, or kNoStudyInstance
    DrawingRecord record;
};

class ChartDrawings {
  public:
    explicit ChartDrawings(std::int32_t chart_number) : chart_number_(chart_number) {}

    std::int32_t chart_number() const { return chart_number_; }
    bool Exists(std::int32_t drawing_number) const;

    // Takes a number as in use by a drawing that no study made; false when it already is.
    bool AddForeign(std::int32_t drawing_number);

    // AddDrawing: checks the request and keeps a copy for `owner`. Returns "" when the drawing
    // was added, else why it was refused (the chart is then unchanged).
    std::string Add(const host::DrawingRequest& request, int owner);
    // The same in two steps, for a host that keeps its own copy of the record too: the check,
    // then (when it refuses nothing) the record read from the request is kept.
    Refusal Check(const host::DrawingRequest& request) const;
    void Keep(const DrawingRecord& record, int owner);

    // What a chart does before it calculates a study from the first bar again, and when the
    // study is removed: the drawings that instance added go.
    void DropDrawingsOf(int owner);

    // In the order they were added.
    const std::deque<ChartDrawing>& drawings() const { return drawings_; }
    std::size_t CountOwnedByStudies() const;

  private:
    std::int32_t chart_number_;
    std::deque<ChartDrawing> drawings_;                    // grows without copies or spare room
    std::unordered_map<std::int32_t, std::size_t> index_;  // drawing number -> position
};

}  // namespace bz::chart_host
