#include "standins/common/utf8_text.h"

#include <cstdint>

namespace bz::standins {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence NextUtf8Sequence(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {1, true};
    // The length the lead byte announces, and the range its first continuation byte must be in
    // (which rules out overlong forms, surrogates and values above U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) return {1, false};  // a continuation byte alone, or a byte that never leads
    // The longest well-formed start; a sequence cut short is one ill-formed part.
    std::size_t taken = 1;
    while (taken < length && at + taken < bytes.size()) {
        const auto next = static_cast<unsigned char>(bytes[at + taken]);
        const bool fits = taken == 1 ? next >= low && next <= high : IsContinuation(next);
        if (!fits) break;
        ++taken;
    }
    return {taken, taken == length};
}

std::string ValidUtf8Text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            const bool allowed = lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
            if (allowed) {
                out += static_cast<char>(lead);
            } else {
                out += kReplacement;
            }
            ++i;
            continue;
        }
        const auto [length, valid] = NextUtf8Sequence(bytes, i);
        // U+FFFE and U+FFFF are no characters for XML.
        const bool noncharacter = valid && length == 3 && lead == 0xEF &&
                                  static_cast<unsigned char>(bytes[i + 1]) == 0xBF &&
                                  static_cast<unsigned char>(bytes[i + 2]) >= 0xBE;
        if (!valid || noncharacter) {
            out += kReplacement;
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace bz::standins
