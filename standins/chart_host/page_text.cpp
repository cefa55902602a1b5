/*
 * Turns arbitrary bytes into text that can stand in an HTML page or inside a script's string
 * literal. HtmlText and ScriptString both pass their input through CleanPageText first, which
 * walks it one UTF-8 sequence at a time with SequenceLength. Their escaping loops can therefore go
 * byte by byte: each byte of a multibyte sequence is 0x80 or above, so it cannot be taken for an
 * ASCII character that needs an escape.
 */
#include "standins/chart_host/page_text.h"

#include <cstdint>
#include <cstdio>

namespace bz::chart_host {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 (overlong forms,
// surrogates and code points above U+10FFFF are not well formed).
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // The first byte is read without a size check, so `text` must not be empty; the loop in
    // CleanPageText sees to that.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF are continuation bytes, so
    // none of them is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form of a code point under
        // U+0800; after 0xED one above 0x9F would be a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, because byte(1) may only be read once the sequence is known to
    // fit.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string CleanPageText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    while (!raw.empty()) {
        const std::size_t length = SequenceLength(raw);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is dropped, so that a good sequence right after a bad byte is still
            // found. A text cut off after E2 80 gives two replacement characters.
            raw.remove_prefix(1);
            continue;
        }
        // Tabs and line breaks become spaces too, which is why ScriptString has no escapes for
        // them.
        if (length == 1 && (static_cast<std::uint8_t>(raw[0]) < 0x20 || raw[0] == 0x7F)) {
            out += ' ';
        } else {
            out.append(raw.substr(0, length));
        }
        raw.remove_prefix(length);
    }
    return out;
}

std::string HtmlText(std::string_view raw) {
    std::string out;
    for (char c : CleanPageText(raw)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ScriptString(std::string_view raw) {
    const std::string clean = CleanPageText(raw);
    std::string out = "\"";
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else if (clean.compare(i, 3, "\xE2\x80\xA8") == 0 ||
                   clean.compare(i, 3, "\xE2\x80\xA9") == 0) {
            // The two separators differ only in their third byte. Older script engines end a line
            // at them even inside a string literal. The loop's own ++i steps over the third byte.
            out += clean[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace bz::chart_host
