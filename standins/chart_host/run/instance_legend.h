// What the pictures and pages of a chart say about its study instances.
#pragma once

#include <string>
#include <vector>

#include "standins/chart_host/run/chart.h"

namespace bz::chart_host {

// One line per instance: its inputs as the user set them, the password masked.
std::vector<std::string> InstanceLegend(const Chart& chart);

}  // namespace bz::chart_host
