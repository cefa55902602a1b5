/*
 * Stands in for a chart through two static functions that carry no object pointer, so they find
 * their chart in one file-wide pointer. The constructor sets that pointer and the destructor
 * clears it, so keep one chart at a time and have it outlive the use of any record it was attached
 * to.
 */
#include "standins/host_runtime/recording_chart.h"

#include <cstring>

namespace bz::host_runtime {
namespace {
RecordingChart* active = nullptr;
}

RecordingChart::RecordingChart(std::vector<std::string>& log) : log_(log) {
    active = this;
    drawings.reserve(256);
}

RecordingChart::~RecordingChart() { active = nullptr; }

void RecordingChart::Attach(host::StudyInterface& sc) const {
    sc.DrawingExists = DrawingExists;
    sc.AddDrawing = AddDrawing;
}

std::int32_t RecordingChart::DrawingExists(std::int32_t chart_number, std::int32_t drawing_number) {
    if (active->log_calls) {
        active->log_.push_back("DrawingExists(" + std::to_string(chart_number) + "," +
                               std::to_string(drawing_number) + ")");
    }
    const auto chart = active->in_use.find(chart_number);
    return chart != active->in_use.end() && chart->second.count(drawing_number) != 0 ? 1 : 0;
}

std::int32_t RecordingChart::AddDrawing(host::DrawingRequest* request) {
    ++active->added;
    // The hook gets the request itself, so a change it makes ends up in the copy below.
    if (active->on_add != nullptr) active->on_add(*request);
    if (active->log_calls) {
        active->log_.push_back("AddDrawing(" + std::to_string(request->ChartNumber) + "," +
                               std::to_string(request->DrawingNumber) + ")");
        Drawing drawing{*request, std::vector<unsigned char>(sizeof *request)};
        std::memcpy(drawing.bytes.data(), request, sizeof *request);
        active->drawings.push_back(std::move(drawing));
        // A later DrawingExists for this chart and number now answers 1.
        active->in_use[request->ChartNumber].insert(request->DrawingNumber);
    }
    return 1;
}

}  // namespace bz::host_runtime
