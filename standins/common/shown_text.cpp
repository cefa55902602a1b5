/*
 * Copies text while turning control characters and ill-formed UTF-8 into visible escapes.
 * ShownText and ShownMessage differ only in whether '\n' stays. ShownOutput collects what is
 * written to it and passes it through ShownText a line at a time.
 */
#include "standins/common/shown_text.h"

#include <cstdio>

#include "standins/common/utf8_text.h"

namespace bz::standins {
namespace {

void AppendEscape(std::string& out, const char* form, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, form, value);
    out += escape;
}

std::string Shown(std::string_view text, bool keep_line_ends) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte >= 0x20 && byte != 0x7F) {
                out += static_cast<char>(byte);
            } else if (byte == '\n') {
                out += keep_line_ends ? "\n" : "\\n";
            } else if (byte == '\t') {
                out += "\\t";
            } else if (byte == '\r') {
                out += "\\r";
            } else {
                AppendEscape(out, "\\x%02x", byte);
            }
            ++i;
            continue;
        }
        const auto [length, valid] = NextUtf8Sequence(text, i);
        if (!valid) {
            for (std::size_t k = 0; k < length; ++k) {
                AppendEscape(out, "\\x%02x", static_cast<unsigned char>(text[i + k]));
            }
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            AppendEscape(out, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string ShownText(std::string_view text) { return Shown(text, false); }

std::string ShownMessage(std::string_view message) { return Shown(message, true); }

// The buffer has no put area, so characters arrive here one by one. They are held until the line
// ends so that a sequence of several bytes is judged whole.
ShownOutput::Buffer::int_type ShownOutput::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    if (byte != '\n') {
        line_ += byte;
        return c;
    }
    target_ << ShownText(line_) << '\n';
    line_.clear();
    return c;
}

int ShownOutput::Buffer::sync() {
    // An unfinished line goes out without a '\n'. A flush in the middle of a UTF-8 sequence would
    // show its parts as escapes.
    if (!line_.empty()) target_ << ShownText(line_);
    line_.clear();
    target_.flush();
    // The -1 passes a failure of the target on to the stream being flushed.
    return target_ ? 0 : -1;
}

}  // namespace bz::standins
