/*
 * Keeps a chart's drawings in the order they were added, with an index from drawing number to
 * position in that list. Studies' requests and foreign drawings share one set of numbers, so
 * neither can take a number the other holds. Each change to the list must be matched in the index.
 */
#include "standins/chart_host/chart_drawings.h"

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
    index_.emplace(drawing_number, drawings_.size());
    drawings_.push_back({kNoStudyInstance, record});
    return true;
}

// Returns an empty string when the drawing is kept, otherwise the reason for refusing it. Size and
// version are checked before the other fields are relied on.
std::string ChartDrawings::Add(const host::DrawingRequest& request, int owner) {
    if (request.RecordSize != static_cast<std::int32_t>(sizeof(host::DrawingRequest))) {
        return "RecordSize " + std::to_string(request.RecordSize) + " is not the record's size";
    }
    if (request.RecordVersion != host::kDrawingRequestVersion) {
        return "RecordVersion " + std::to_string(request.RecordVersion) + " is not " +
               std::to_string(host::kDrawingRequestVersion);
    }
    if (request.ChartNumber != chart_number_) {
        return "ChartNumber " + std::to_string(request.ChartNumber) + " is not this chart";
    }
    if (Exists(request.DrawingNumber)) {
        return "drawing number " + std::to_string(request.DrawingNumber) + " is in use";
    }
    // The size before the push is the position the new drawing will have.
    index_.emplace(request.DrawingNumber, drawings_.size());
    drawings_.push_back({owner, ReadDrawingRequest(request)});
    return "";
}

void ChartDrawings::DropDrawingsOf(int owner) {
    std::erase_if(drawings_, [owner](const ChartDrawing& d) { return d.owner == owner; });
    // Erasing shifts the drawings behind: when the first of three goes, positions 1 and 2 become 0
    // and 1, so the index is rebuilt.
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
