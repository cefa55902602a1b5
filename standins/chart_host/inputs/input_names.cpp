/*
 * Builds option and field names by splitting labels at their capitals; the way back from an option
 * to its input builds the option names in turn and compares, so LabelWords is the one rule for
 * both.
 */
#include "standins/chart_host/inputs/input_names.h"

#include <cctype>
#include <vector>

namespace bz::chart_host {

std::string LabelWords(std::string_view label, char joint) {
    std::vector<std::string> words;
    for (const char c : label) {
        // The empty check gives a label that starts in lower case a first word too, so back() has
        // something to append to.
        if (words.empty() || std::isupper(static_cast<unsigned char>(c))) words.emplace_back();
        words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A label of "Zone" alone keeps its word, as its name would otherwise be empty.
    if (words.size() > 1 && words.front() == "zone") words.erase(words.begin());
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined += joint;
        joined += word;
    }
    return joined;
}

std::string InputOptionName(study::InputIndex input) {
    return "--" + LabelWords(study::kInputs[input].label, '-');
}

std::string InputFieldName(study::InputIndex input) {
    return LabelWords(study::kInputs[input].label, '_');
}

std::optional<study::InputIndex> InputOfOption(std::string_view name) {
    for (std::int32_t i = 0; i < study::kInputCount; ++i) {
        const auto input = static_cast<study::InputIndex>(i);
        if (name == InputOptionName(input)) return input;
    }
    return std::nullopt;
}

}  // namespace bz::chart_host
