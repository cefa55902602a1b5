// Text for the outputs people and parsers read (the SVG, the JSON report, the chart page): any
// bytes made into valid UTF-8 that XML and JSON both take.
#pragma once

#include <string>
#include <string_view>

namespace bz::standins {

// `bytes` with every sequence that is not well-formed UTF-8 (a stray or missing continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF; each maximal such part), every C0
// control other than tab, LF and CR, and U+FFFE and U+FFFF replaced by U+FFFD. Valid text comes
// back unchanged; the result is always valid UTF-8. Escaping for the output's syntax comes after.
std::string ValidUtf8Text(std::string_view bytes);

// The UTF-8 sequence at `at` (< bytes.size()): its length when well-formed, else the length of
// its maximal ill-formed part (at least 1).
struct Utf8Sequence {
    std::size_t length;
    bool valid;
};
Utf8Sequence NextUtf8Sequence(std::string_view bytes, std::size_t at);

}  // namespace bz::standins
