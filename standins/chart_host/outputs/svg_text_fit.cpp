/*
 * Estimates text width one character at a time and uses that estimate to shorten or wrap text to a
 * width in pixels. Measuring and cutting share one walk over the UTF-8 sequences, which charges
 * 0.6 or 1.0 of the font size per character, so the two agree. Wrapping gathers words into a line
 * and passes each finished line through the shortening, which catches a word too wide for a line
 * of its own.
 */
#include "standins/chart_host/outputs/svg_text_fit.h"

#include <cstdint>

namespace bz::chart_host {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

// The length of the UTF-8 sequence that starts with `lead`; a stray byte counts alone.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Strips the length bits from the lead byte and appends the low six bits of each byte after it: E2
// 80 A6 gives 2 << 12 | 0 << 6 | 0x26 = 0x2026. The sequence must not be empty; a single byte is
// returned as it is.
std::uint32_t CodePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(sequence[i]) & 0x3Fu;
    };
    const auto lead = static_cast<unsigned char>(sequence[0]);
    switch (sequence.size()) {
        case 2:
            return (lead & 0x1Fu) << 6 | byte(1);
        case 3:
            return (lead & 0x0Fu) << 12 | byte(1) << 6 | byte(2);
        case 4:
            return (lead & 0x07u) << 18 | byte(1) << 12 | byte(2) << 6 | byte(3);
        default:
            return lead;
    }
}

bool IsWide(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x1F300;
}

// Calls `each(sequence, width)` for each character of `text` in turn until it returns false.
template <typename Each>
void ForEachCharacter(std::string_view text, double font_size, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        // A sequence cut off by the end of the text counts as the bytes that are left.
        if (length > text.size() - at) length = text.size() - at;
        const std::string_view sequence = text.substr(at, length);
        if (!each(sequence, (IsWide(CodePoint(sequence)) ? 1.0 : 0.6) * font_size)) return;
        at += length;
    }
}

}  // namespace

double TextWidth(std::string_view text, double font_size) {
    double width = 0;
    ForEachCharacter(text, font_size, [&](std::string_view, double w) {
        width += w;
        return true;
    });
    return width;
}

std::string ShortenedText(std::string_view text, double font_size, double width) {
    if (TextWidth(text, font_size) <= width) return std::string(text);
    // Room is kept for the ellipsis before any character is taken. At size 10 and width 30, six
    // narrow letters need 36; the ellipsis takes 6 of the 30, so four letters fit in the remaining
    // 24.
    const double room = width - TextWidth(kEllipsis, font_size);
    std::string shortened;
    double used = 0;
    ForEachCharacter(text, font_size, [&](std::string_view sequence, double w) {
        if (used + w > room) return false;
        used += w;
        shortened += sequence;
        return true;
    });
    return shortened.append(kEllipsis);
}

std::vector<std::string> WrappedText(std::string_view text, double font_size, double width) {
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        // An empty line is not pushed, so a first word that is too wide does not leave a blank
        // line above it.
        if (!line.empty() &&
            TextWidth(line, font_size) + TextWidth(" ", font_size) + TextWidth(word, font_size) >
                width) {
            lines.push_back(ShortenedText(line, font_size, width));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    // The last line is still pending when the words run out; an empty text also gives one empty
    // line.
    lines.push_back(ShortenedText(line, font_size, width));
    return lines;
}

}  // namespace bz::chart_host
