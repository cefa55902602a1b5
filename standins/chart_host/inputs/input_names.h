// The names the chart host gives the study's inputs, from their labels: "ZoneColor" is the
// option --color and the report's field "color"; "ZoneBorderWidth" would be --border-width and
// "border_width". The label's CamelCase words, a leading "Zone" dropped, in lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "study/inputs.h"

namespace bz::chart_host {

// The rule itself: `label`'s words so, joined by `joint`.
std::string LabelWords(std::string_view label, char joint);

std::string InputOptionName(study::InputIndex input);  // "--color"
std::string InputFieldName(study::InputIndex input);   // "color"

// The input whose option is `name` ("--color"), if any.
std::optional<study::InputIndex> InputOfOption(std::string_view name);

}  // namespace bz::chart_host
