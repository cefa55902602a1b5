// What the chart keeps of a DrawingRequest: the host copies it, as the request dies when
// AddDrawing returns. Fields are named by their byte positions in the 32-bit record, so that a
// 64-bit build, whose text fields are wider, reports the same positions.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/drawing_request.h"

namespace bz::chart_host {

struct DrawingRecord {
    std::int32_t record_size = 0;  // in the 32-bit layout when it was this build's own size
    std::int32_t record_version = 0;
    std::int32_t chart_number = 0;
    std::int32_t drawing_number = 0;
    float first_price = 0, second_price = 0;
    double first_date_time = 0, second_date_time = 0;
    std::uint32_t first_color = 0;   // byte 44: the outline
    std::uint32_t second_color = 0;  // byte 400: the fill
    std::string first_text, second_text;
    // The host's own 32-bit fields at bytes 8, 40, 284, 288 and 292, always, and every other
    // 32-bit word of the record that differs from the host's default, by byte position.
    std::map<int, std::int32_t> integers;
};

// The copy of a request whose RecordSize is this build's size of the record.
DrawingRecord ReadDrawingRequest(const host::DrawingRequest& request);

}  // namespace bz::chart_host
