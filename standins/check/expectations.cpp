/*
 * Turns values into text and gathers the differences between expected and seen texts into one
 * verdict. Equal compares the texts, not the values, so what ToText writes decides what counts as
 * equal. Add joins each difference to two parallel strings, and Result fails if there are any.
 */
#include "standins/check/expectations.h"

#include <charconv>
#include <cmath>

namespace bz::check {

std::string ToText(const std::string& value) { return "\"" + value + "\""; }
std::string ToText(const char* value) { return ToText(std::string(value)); }
std::string ToText(std::int64_t value) { return std::to_string(value); }
std::string ToText(std::int32_t value) { return std::to_string(value); }
std::string ToText(std::uint32_t value) { return std::to_string(value); }
std::string ToText(bool value) { return value ? "yes" : "no"; }

std::string ToText(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string ToText(float value) {
    // Dealt with first because to_chars can write NaNs in several ways, such as with a sign, and
    // these would then differ as text.
    if (std::isnan(value)) return "nan";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string ToText(const std::vector<std::string>& lines) {
    std::string text = "[";
    for (const std::string& line : lines) text += (text.size() > 1 ? ", " : "") + line;
    return text + "]";
}

std::string ToText(const std::vector<std::int32_t>& values) {
    std::string text = "[";
    // The size is 1 until a value follows the bracket: 3 and 5 give "[3, 5]", no values "[]".
    for (std::int32_t value : values) text += (text.size() > 1 ? ", " : "") + std::to_string(value);
    return text + "]";
}

std::string ToText(const std::set<std::int32_t>& values) {
    return ToText(std::vector<std::int32_t>(values.begin(), values.end()));
}

void Expectations::Add(const std::string& what, const std::string& expected,
                       const std::string& seen) {
    // Both strings get the same separator and name, so their parts stay in step.
    const char* separator = expected_.empty() ? "" : "; ";
    expected_ += separator + what + ": " + expected;
    seen_ += separator + what + ": " + seen;
}

Verdict Expectations::Result() const {
    return expected_.empty() ? Passed() : Failed(expected_, seen_);
}

}  // namespace bz::check
