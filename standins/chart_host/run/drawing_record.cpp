/*
 * Copies a drawing request into a record that can outlive it. ReadDrawingRequest takes the named
 * fields directly, then compares the opaque areas word by word with a freshly reset request and
 * keeps just the words that differ, along with the texts, in the extras. Integers and the text
 * accessors read these back, whether or not there are extras.
 */
#include "standins/chart_host/run/drawing_record.h"

#include <cstddef>
#include <cstring>

namespace bz::chart_host {
namespace {

// The host's opaque areas, each with its byte position in the 32-bit record.
struct OpaqueArea {
    int position;
    std::size_t offset;
    std::size_t length;
};

// The operand of sizeof is not evaluated, so no request is built to measure the member.
#define BRK_AREA(position, member)                                                             \
    OpaqueArea {                                                                               \
        position, offsetof(host::DrawingRequest, member), sizeof host::DrawingRequest{}.member \
    }
// Listed by rising position: changed_words is filled in this order, and the merge in VisitIntegers
// relies on it.
const OpaqueArea kOpaqueAreas[] = {
    BRK_AREA(16, Host16),   BRK_AREA(48, Host48),   BRK_AREA(224, Host224),
    BRK_AREA(300, Host300), BRK_AREA(324, Host324), BRK_AREA(404, Host404),
};
#undef BRK_AREA

std::int32_t WordAt(const host::DrawingRequest& request, std::size_t offset) {
    std::int32_t word;
    // Copied as bytes, so the offset needs neither alignment nor an int32_t object there.
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&request) + offset, sizeof word);
    return word;
}

}  // namespace

const std::string& DrawingRecord::first_text() const {
    // Static, so the reference returned stays valid when there are no extras.
    static const std::string none;
    return extras ? extras->first_text : none;
}

const std::string& DrawingRecord::second_text() const {
    static const std::string none;
    return extras ? extras->second_text : none;
}

std::vector<std::pair<int, std::int32_t>> DrawingRecord::Integers() const {
    std::vector<std::pair<int, std::int32_t>> integers;
    integers.reserve(5 + (extras ? extras->changed_words.size() : 0));
    VisitIntegers(
        [&](int position, std::int32_t value) { integers.emplace_back(position, value); });
    return integers;
}

DrawingRecord ReadDrawingRequest(const host::DrawingRequest& request) {
    DrawingRecord record;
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
    record.host8 = request.Host8;
    record.host40 = request.Host40;
    record.host284 = request.Host284;
    record.host288 = request.Host288;
    record.host292 = request.Host292;

    // Reset once, on the first call, then reused by later calls.
    static const host::DrawingRequest defaults = [] {
        host::DrawingRequest reset;
        host::ResetDrawingRequest(reset);
        return reset;
    }();
    DrawingExtras extras{
        host::HostStringText(request.FirstText), host::HostStringText(request.SecondText), {}};
    for (const OpaqueArea& area : kOpaqueAreas) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&request) + area.offset;
        const auto* default_bytes = reinterpret_cast<const unsigned char*>(&defaults) + area.offset;
        if (std::memcmp(bytes, default_bytes, area.length) == 0) continue;  // as most are
        // Steps through whole words; a tail shorter than four bytes would not be reported.
        for (std::size_t at = 0; at + 4 <= area.length; at += 4) {
            const std::int32_t word = WordAt(request, area.offset + at);
            if (word != WordAt(defaults, area.offset + at)) {
                // Reported by position, not offset: a change 8 bytes into the area at 48 gives 56.
                extras.changed_words.emplace_back(area.position + static_cast<int>(at), word);
            }
        }
    }
    // Extras are allocated only when they hold something, so a plain request leaves the pointer
    // null.
    if (!extras.first_text.empty() || !extras.second_text.empty() ||
        !extras.changed_words.empty()) {
        record.extras = std::make_shared<const DrawingExtras>(std::move(extras));
    }
    return record;
}

}  // namespace bz::chart_host
