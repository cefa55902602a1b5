#include "host/drawing_request.h"

#include <cstring>

namespace bz::host {
namespace {
// The host's empty text, shared by every request it resets.
char empty_text[1] = {'\0'};
}  // namespace

void ResetDrawingRequest(DrawingRequest& request) {
    std::memset(&request, 0, sizeof request);
    request.RecordSize = static_cast<std::int32_t>(sizeof request);
    request.DrawingNumber = -1;
    request.FirstPrice = 0x1p-126f;  // smallest positive normal: reads as "no price"
    request.SecondPrice = 0x1p-126f;
    request.Host40 = -1;
    request.FirstColor = 0xFF000000u;
    request.FirstText = HostString{empty_text, 0, 0, empty_text};
    request.Host288 = -1;
    request.Host292 = 3;
    request.RecordVersion = kDrawingRequestVersion;
    request.SecondText = HostString{empty_text, 0, 0, empty_text};
    request.SecondColor = 0xFF000000u;
}

void DestroyDrawingRequest(DrawingRequest& request) {
    ReleaseHostString(request.SecondText);
    ReleaseHostString(request.FirstText);
}

}  // namespace bz::host
