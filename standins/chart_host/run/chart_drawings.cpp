/*
 * Keeps one chart's drawings in the order they were added, beside an index from drawing number to
 * position. A request goes through Check and, if nothing is refused, Keep; Add does both and turns
 * the outcome into text. A change to the list must also change the index, since Exists looks only
 * there.
 */
#include "standins/chart_host/run/chart_drawings.h"

#include <algorithm>

namespace bz::chart_host {

bool ChartDrawings::Exists(std::int32_t drawing_number) const {
    return index_.count(drawing_number) != 0;
}

bool ChartDrawings::AddForeign(std::int32_t drawing_number) {
    if (Exists(drawing_number)) return false;
    DrawingRecord record;
    record.chart_number = chart_number_;
    record.drawing_number = drawing_number;
    // The size before the push is the position the new drawing will get, so this comes first.
    index_.emplace(drawing_number, drawings_.size());
    drawings_.push_back({kNoStudyInstance, record});
    return true;
}

std::string RefusalText(Refusal refusal, std::int32_t record_size, std::int32_t record_version,
                        std::int32_t chart_number, std::int32_t drawing_number) {
    switch (refusal) {
        case Refusal::kNone:
            return "";
        case Refusal::kRecordSize:
            return "RecordSize " + std::to_string(record_size) + " is not the record's size";
        case Refusal::kRecordVersion:
            return "RecordVersion " + std::to_string(record_version) + " is not " +
                   std::to_string(host::kDrawingRequestVersion);
        case Refusal::kChartNumber:
            return "ChartNumber " + std::to_string(chart_number) + " is not this chart";
        case Refusal::kNumberInUse:
            return "drawing number " + std::to_string(drawing_number) + " is in use";
    }
    return "";
}

Refusal ChartDrawings::Check(const host::DrawingRequest& request) const {
    // The first failing test decides, so a request wrong in both size and chart number is reported
    // for its size alone.
    if (request.RecordSize != static_cast<std::int32_t>(sizeof(host::DrawingRequest))) {
        return Refusal::kRecordSize;
    }
    if (request.RecordVersion != host::kDrawingRequestVersion) return Refusal::kRecordVersion;
    if (request.ChartNumber != chart_number_) return Refusal::kChartNumber;
    if (Exists(request.DrawingNumber)) return Refusal::kNumberInUse;
    return Refusal::kNone;
}

void ChartDrawings::Keep(const DrawingRecord& record, int owner) {
    // Needs a number that Check found free: emplace leaves an existing entry as it is, while the
    // list would still gain a second drawing.
    index_.emplace(record.drawing_number, drawings_.size());
    drawings_.push_back({owner, record});
}

std::string ChartDrawings::Add(const host::DrawingRequest& request, int owner) {
    const Refusal refusal = Check(request);
    if (refusal == Refusal::kNone) Keep(ReadDrawingRequest(request), owner);
    return RefusalText(refusal, request.RecordSize, request.RecordVersion, request.ChartNumber,
                       request.DrawingNumber);
}

void ChartDrawings::DropDrawingsOf(int owner) {
    std::erase_if(drawings_, [owner](const ChartDrawing& d) { return d.owner == owner; });
    // Erasing shifts later positions, so the index is rebuilt: with owners 1, 2, 1, dropping 1
    // moves the middle drawing from position 1 to 0.
    index_.clear();
    for (std::size_t i = 0; i < drawings_.size(); ++i) {
        index_.emplace(drawings_[i].record.drawing_number, i);
    }
}

std::size_t ChartDrawings::CountOwnedByStudies() const {
    return static_cast<std::size_t>(
        std::count_if(drawings_.begin(), drawings_.end(),
                      [](const ChartDrawing& d) { return d.owner != kNoStudyInstance; }));
}

}  // namespace bz::chart_host
