// A chart double for the host's drawing operations: answers DrawingExists from the numbers in use
// on each chart, keeps a byte-for-byte copy of every request AddDrawing receives, and logs both.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/study_interface.h"

namespace bz::host_runtime {

class RecordingChart {
  public:
    explicit RecordingChart(std::vector<std::string>& log);
    ~RecordingChart();
    RecordingChart(const RecordingChart&) = delete;
    RecordingChart& operator=(const RecordingChart&) = delete;

    // Points the record's drawing operations at this chart double.
    void Attach(host::StudyInterface& sc) const;

    std::map<std::int32_t, std::set<std::int32_t>> in_use;  // numbers in use, by chart
    bool log_calls = true;  // off where a test must see no allocation of its own
    std::size_t added = 0;  // AddDrawing calls, logged or not
    // Runs inside AddDrawing, with the request, before it is copied.
    void (*on_add)(host::DrawingRequest&) = nullptr;

    struct Drawing {
        host::DrawingRequest request;
        std::vector<unsigned char> bytes;  // the request as AddDrawing saw it
    };
    std::vector<Drawing> drawings;

  private:
    static std::int32_t DrawingExists(std::int32_t chart_number, std::int32_t drawing_number);
    static std::int32_t AddDrawing(host::DrawingRequest* request);

    std::vector<std::string>& log_;
};

}  // namespace bz::host_runtime
