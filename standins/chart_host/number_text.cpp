#include "standins/chart_host/number_text.h"

#include <charconv>
#include <cmath>

namespace bz::chart_host {
namespace {
template <typename Real>
std::string Shortest(Real value) {
    // JSON has no infinities or NaN; the host reports them as null.
    if (!std::isfinite(value)) return "null";
    if (value == 0) return "0";  // also -0, which reads back as the same zero
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
}  // namespace

std::string RealText(double value) { return Shortest(value); }
std::string RealText(float value) { return Shortest(value); }

}  // namespace bz::chart_host
