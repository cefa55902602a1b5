// What the chart keeps of a DrawingRequest: the host copies it, as the request dies when
// AddDrawing returns. Fields are named by their byte positions in the 32-bit record, so that a
// 64-bit build, whose text fields are wider, reports the same positions. A record is small (its
// fixed fields and one pointer): the texts and the rare host words a study changes live apart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/drawing_request.h"

namespace bz::chart_host {

// What few requests carry: texts, and host words a study changed from the host's default.
struct DrawingExtras {
    std::string first_text, second_text;
    std::vector<std::pair<int, std::int32_t>> changed_words;  // by byte position, rising
};

struct DrawingRecord {
    std::int32_t record_size = 0;  // in the 32-bit layout when it was this build's own size
    std::int32_t record_version = 0;
    std::int32_t chart_number = 0;
    std::int32_t drawing_number = 0;
    float first_price = 0, second_price = 0;
    double first_date_time = 0, second_date_time = 0;
    std::uint32_t first_color = 0;   // byte 44: the outline
    std::uint32_t second_color = 0;  // byte 400: the fill
    // The host's own 32-bit fields at bytes 8, 40, 284, 288 and 292, always reported.
    std::int32_t host8 = 0, host40 = 0, host284 = 0, host288 = 0, host292 = 0;
    // Null when the request had no text and changed no other host word; shared by the copies.
    std::shared_ptr<const DrawingExtras> extras;

    const std::string& first_text() const;
    const std::string& second_text() const;
    // The host fields above and every other 32-bit word of the record that differs from the
    // host's default, by byte position, rising.
    std::vector<std::pair<int, std::int32_t>> Integers() const;
    // The same, each handed to `visit(position, value)` in turn, with nothing allocated.
    template <typename Visit>
    void VisitIntegers(Visit&& visit) const {
        const std::pair<int, std::int32_t> host[] = {
            {8, host8}, {40, host40}, {284, host284}, {288, host288}, {292, host292}};
        const std::pair<int, std::int32_t>* changed = nullptr;
        const std::pair<int, std::int32_t>* changed_end = nullptr;
        if (extras) {
            changed = extras->changed_words.data();
            changed_end = changed + extras->changed_words.size();
        }
        // The two rising lists merged, as std::merge takes them: the host's first on a tie.
        for (const auto& field : host) {
            for (; changed != changed_end && changed->first < field.first; ++changed) {
                visit(changed->first, changed->second);
            }
            visit(field.first, field.second);
        }
        for (; changed != changed_end; ++changed) visit(changed->first, changed->second);
    }
};

// The copy of a request whose RecordSize is this build's size of the record.
DrawingRecord ReadDrawingRequest(const host::DrawingRequest& request);

}  // namespace bz::chart_host
