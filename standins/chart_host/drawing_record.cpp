/*
 * Copies a drawing request into a record that owns its texts and no longer depends on the request.
 * Named fields are copied one by one; the opaque areas are scanned word by word, and only words
 * that differ from a freshly reset request are kept. Both requests share this build's layout, so
 * they are compared at the same offsets, while results are filed under 32-bit positions.
 */
#include "standins/chart_host/drawing_record.h"

#include <cstddef>
#include <cstring>

namespace bz::chart_host {
namespace {

// The host's opaque areas, each with its byte position in the 32-bit record.
struct OpaqueArea {
    // The key used in the report; `offset` is where this build has the member, which can differ
    // when the text fields are wider.
    int position;
    std::size_t offset;
    std::size_t length;
};

#define BRK_AREA(position, member)                                                             \
    OpaqueArea {                                                                               \
        position, offsetof(host::DrawingRequest, member), sizeof host::DrawingRequest{}.member \
    }
const OpaqueArea kOpaqueAreas[] = {
    BRK_AREA(16, Host16),   BRK_AREA(48, Host48),   BRK_AREA(224, Host224),
    BRK_AREA(300, Host300), BRK_AREA(324, Host324), BRK_AREA(404, Host404),
};
#undef BRK_AREA

// Copied with memcpy, as the record's bytes may not be read through an int32 pointer where no such
// object lives.
std::int32_t WordAt(const host::DrawingRequest& request, std::size_t offset) {
    std::int32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&request) + offset, sizeof word);
    return word;
}

}  // namespace

DrawingRecord ReadDrawingRequest(const host::DrawingRequest& request) {
    DrawingRecord record;
    // The 32-bit layout's size, not the request's own RecordSize.
    record.record_size = host::kDrawingRequestSize;
    record.record_version = request.RecordVersion;
    record.chart_number = request.ChartNumber;
    record.drawing_number = request.DrawingNumber;
    record.first_price = request.FirstPrice;
    record.second_price = request.SecondPrice;
    record.first_date_time = request.FirstDateTime;
    record.second_date_time = request.SecondDateTime;
    record.first_color = request.FirstColor;
    record.second_color = request.SecondColor;
    record.first_text = host::HostStringText(request.FirstText);
    record.second_text = host::HostStringText(request.SecondText);
    record.integers = {{8, request.Host8},
                       {40, request.Host40},
                       {284, request.Host284},
                       {288, request.Host288},
                       {292, request.Host292}};

    host::DrawingRequest defaults;
    host::ResetDrawingRequest(defaults);
    for (const OpaqueArea& area : kOpaqueAreas) {
        for (std::size_t at = 0; at + 4 <= area.length; at += 4) {
            const std::int32_t word = WordAt(request, area.offset + at);
            if (word != WordAt(defaults, area.offset + at)) {
                // A changed word 8 bytes into the area at position 48 is filed under 56.
                record.integers[area.position + static_cast<int>(at)] = word;
            }
        }
    }
    return record;
}

}  // namespace bz::chart_host
