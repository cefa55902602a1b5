// The host's drawing record: what a study fills in to add one drawing to a chart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_string.h"
#include "host/interface_version.h"

namespace bz::host {

inline constexpr std::int32_t kDrawingRequestSize = 1016;
inline constexpr std::int32_t kDrawingRequestVersion = kInterfaceVersion;

// Byte positions are those of the 32-bit Windows target (asserted below); a 64-bit build has wider
// text fields, so its positions after byte 208 differ and `RecordSize` there is its own size.
// Fields named Host<N> are the host's own, at byte position N; a study writes only what it needs.
// Beside each field, who writes it: "reset" is ResetDrawingRequest (the host's defaults, which the
// study applies before each request), "study" the study for each drawing it adds; the host only
// reads the request, during AddDrawing.
struct DrawingRequest {
    std::int32_t RecordSize;     // byte 0; reset: sizeof(DrawingRequest)
    std::int32_t ChartNumber;    // study: the chart it calculates on
    std::int32_t Host8;          // reset
    std::int32_t DrawingNumber;  // byte 12; reset: -1; study: a number free on the chart
    std::uint8_t Host16[16];     // reset
    float FirstPrice;            // byte 32; study
    float SecondPrice;           // study
    std::int32_t Host40;         // reset; study: 0
    std::uint32_t FirstColor;    // byte 44; study
    std::uint8_t Host48[144];    // reset
    double FirstDateTime;        // byte 192, days; study
    double SecondDateTime;       // study
    HostString FirstText;        // byte 208; reset: empty; released when the request is destroyed
    std::uint8_t Host224[60];    // reset
    std::int32_t Host284;        // reset; study: 12
    std::int32_t Host288;        // reset; study: 1
    std::int32_t Host292;        // reset; study: 3
    std::int32_t RecordVersion;  // byte 296; reset: kDrawingRequestVersion
    std::uint8_t Host300[8];     // reset
    HostString SecondText;       // byte 308; reset: empty; released when the request is destroyed
    std::uint8_t Host324[76];    // reset
    std::uint32_t SecondColor;   // byte 400; study
    std::uint8_t Host404[612];   // reset
};

// Gives every field the host's default: the host's own reset of the record.
void ResetDrawingRequest(DrawingRequest& request);

// Releases what the text fields own, the one at byte 308 first; the request is then dead.
void DestroyDrawingRequest(DrawingRequest& request);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DrawingRequest) == kDrawingRequestSize);
static_assert(offsetof(DrawingRequest, RecordSize) == 0);
static_assert(offsetof(DrawingRequest, ChartNumber) == 4);
static_assert(offsetof(DrawingRequest, DrawingNumber) == 12);
static_assert(offsetof(DrawingRequest, FirstPrice) == 32);
static_assert(offsetof(DrawingRequest, SecondPrice) == 36);
static_assert(offsetof(DrawingRequest, Host40) == 40);
static_assert(offsetof(DrawingRequest, FirstColor) == 44);
static_assert(offsetof(DrawingRequest, FirstDateTime) == 192);
static_assert(offsetof(DrawingRequest, SecondDateTime) == 200);
static_assert(offsetof(DrawingRequest, FirstText) == 208);
static_assert(sizeof(HostString) == 16);
static_assert(offsetof(DrawingRequest, Host284) == 284);
static_assert(offsetof(DrawingRequest, Host288) == 288);
static_assert(offsetof(DrawingRequest, Host292) == 292);
static_assert(offsetof(DrawingRequest, RecordVersion) == 296);
static_assert(offsetof(DrawingRequest, SecondText) == 308);
static_assert(offsetof(DrawingRequest, SecondColor) == 400);
#endif

}  // namespace bz::host
