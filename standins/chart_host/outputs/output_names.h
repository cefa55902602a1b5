// The names of the chart host's outputs in its output folder.
#pragma once

#include <string_view>

namespace bz::chart_host {

// drawings.json, chart-N.svg or chart-N.html.
bool IsOutputName(std::string_view name);

}  // namespace bz::chart_host
