// One block of bytes deflated as a zlib stream (RFC 1950), which a browser's
// DecompressionStream("deflate") reads. The settings are fixed, so that one zlib release gives the
// same bytes on every build.
#pragma once

#include <string>
#include <string_view>

namespace bz::chart_host {

// How the bytes are coded: with back references to what came before and codes for the rest, or
// with codes alone, which takes half the time on bytes that repeat little (noise-like numbers,
// where looking for repeats finds few) and comes out no larger there.
enum class DeflateCoding { kRepeatsAndCodes, kCodesAlone };

// The stream of `bytes` into `out` (resized to fit it).
void DeflateBlock(std::string_view bytes, std::string& out,
                  DeflateCoding coding = DeflateCoding::kRepeatsAndCodes);

// The bytes of one such stream, for tests; throws std::runtime_error when it is not one.
std::string InflateBlock(std::string_view stream);

}  // namespace bz::chart_host
