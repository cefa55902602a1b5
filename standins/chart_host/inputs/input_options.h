// The study's inputs on the chart host's command line: an instance option for each input of the
// study's table (inputs/input_names.h names it), its help, and its value as the input's type is
// written.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "standins/common/program_shell.h"
#include "study/inputs.h"

namespace bz::chart_host {

// "--color COLOUR" with what the input is and how its value is written, in the table's order.
std::vector<standins::HelpItem> InputOptionsHelp();

// `text` as a value of an input of `value_type` (the table's type): a colour (255, 0x0000ff or
// #rrggbb), a 32-bit real, or for any other type a 32-bit whole number. The value is kept as given;
// the host stores it by the type the study registered. On a mistake false, and `expected` says
// what the value must be.
bool ParseInputValue(std::uint8_t value_type, std::string_view text, double& value,
                     const char*& expected);

}  // namespace bz::chart_host
