/*
 * Turns the study's input table into help lines, and the text given for an input into a number.
 * FormOf supplies the wording for both the help and the mistakes, while ParseInputValue chooses
 * the parser by the same type codes, so the two have to agree on each type. A type that neither
 * names is read as a whole number. Results travel as double, which holds a 32-bit colour, real or
 * whole number exactly.
 */
#include "standins/chart_host/inputs/input_options.h"

#include <cstdint>
#include <string>

#include "standins/chart_host/inputs/input_names.h"
#include "standins/common/number_text.h"

namespace bz::chart_host {
namespace {

// How a value of each of the table's types is written on the command line.
struct ValueForm {
    const char* placeholder;  // in the help: "--color COLOUR"
    const char* written;      // in the help, after what the input is
    const char* expected;     // in a mistake: "... is not <expected>"
};

ValueForm FormOf(std::uint8_t value_type) {
    switch (value_type) {
        case host::kValueTypeColor:
            return {"COLOUR", "a colour value (255, 0x0000ff: red in the lowest byte) or #rrggbb",
                    "a colour (255, 0x0000ff or #ff0000)"};
        case host::kValueTypeReal:
            return {"REAL", "a real number", "a real number"};
        default:
            return {"N", "a whole number", "a whole number"};
    }
}

bool Taken(standins::NumberProblem problem) { return problem == standins::NumberProblem::kNone; }

// "255", "0x0000ff" (the colour value itself, red in the lowest byte) or "#rrggbb".
bool ParseColor(std::string_view text, std::uint32_t& color) {
    if (text.size() == 7 && text[0] == '#') {
        std::uint32_t rgb = 0;
        if (!Taken(standins::ParseWhole(text.substr(1), rgb, 16))) return false;
        // Red and blue change places, since the text has red first and the colour value has it
        // lowest: "#ff8000" is read as 0xff8000 and becomes 0x0080ff.
        color = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
        return true;
    }
    if (text.starts_with("0x") || text.starts_with("0X"))
        return Taken(standins::ParseWhole(text.substr(2), color, 16));
    return Taken(standins::ParseWhole(text, color));
}

}  // namespace

std::vector<standins::HelpItem> InputOptionsHelp() {
    std::vector<standins::HelpItem> items;
    for (std::int32_t i = 0; i < study::kInputCount; ++i) {
        const auto input = static_cast<study::InputIndex>(i);
        const study::InputDefinition& definition = study::kInputs[input];
        const ValueForm form = FormOf(definition.value_type);
        items.push_back({InputOptionName(input) + " " + form.placeholder,
                         "Inputs element " + std::to_string(i) + " (\"" + definition.label +
                             "\"), " + definition.meaning + ": " + form.written});
    }
    return items;
}

bool ParseInputValue(std::uint8_t type, std::string_view text, double& value,
                     const char*& expected) {
    // Set before the text is parsed, so each failing return below has it; it points to a string
    // literal and outlives the call.
    expected = FormOf(type).expected;
    if (type == host::kValueTypeColor) {
        std::uint32_t color = 0;
        if (!ParseColor(text, color)) return false;
        value = color;
    } else if (type == host::kValueTypeReal) {
        // Parsed at 32 bits before it is widened, so "0.1" arrives as the nearest float, about
        // 0.100000001, not as the double 0.1.
        float real = 0;
        if (!Taken(standins::ParseReal(text, real))) return false;
        value = real;
    } else {
        std::int32_t whole = 0;
        if (!Taken(standins::ParseWhole(text, whole))) return false;
        value = whole;
    }
    return true;
}

}  // namespace bz::chart_host
