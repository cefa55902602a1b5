/*
 * Turns raw text into forms fit for HTML and for a script's string literal. Both escapes clean the
 * text first, so they meet neither control characters nor broken UTF-8 and can work byte by byte.
 */
#include "standins/chart_host/outputs/page_text.h"

#include <cstdio>

#include "standins/common/utf8_text.h"

namespace bz::chart_host {

std::string CleanPageText(std::string_view raw) {
    // The page's texts are one-line labels: every control character (tab and line ends too) is a
    // space there; what is left is made valid UTF-8 by the outputs' one rule.
    std::string spaced(raw);
    for (char& c : spaced) {
        // Where char is signed, the bytes of a multi-byte character are negative and would pass
        // for control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return standins::ValidUtf8Text(spaced);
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
            // Near the end of the text compare sees fewer than three bytes and so finds no match.
            out += escape;
        } else if (clean.compare(i, 3, "\xE2\x80\xA8") == 0 ||
                   clean.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += clean[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The loop's own step skips the third byte.
            i += 2;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace bz::chart_host
