// One block of bytes deflated as a zlib stream (RFC 1950), which a browser's
// DecompressionStream("deflate") reads. The settings are fixed, so that one zlib release gives the
// same bytes on every build.
#pragma once

#include <string>
#include <string_view>

namespace bz::chart_host {

// The stream of `bytes` into `out` (resized to fit it).
void DeflateBlock(std::string_view bytes, std::string& out);

// The bytes of one such stream, for tests; throws std::runtime_error when it is not one.
std::string InflateBlock(std::string_view stream);

}  // namespace bz::chart_host
