/*
 * Encodes bytes three at a time as four base64 digits, filling up a short last group with '='.
 */
#include "standins/chart_host/base64.h"

#include <cstdint>

namespace bz::chart_host {

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // The cast to an unsigned byte keeps bytes from 128 up from being sign-extended into their
    // neighbours' bits.
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]))
                                : 0u;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 63];
        // The single byte "M" (77) gives digits 19 and 16, then padding: "TQ==".
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

}  // namespace bz::chart_host
