// Reals as text, the same on every build: the shortest form that reads back to the same value.
#pragma once

#include <string>

namespace bz::chart_host {

std::string RealText(double value);
// A 32-bit real as its own shortest form ("100.25", not the digits of its widening).
std::string RealText(float value);

}  // namespace bz::chart_host
