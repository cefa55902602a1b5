#include "standins/common/number_text.h"

#include <cmath>

namespace bz::standins {
namespace {

template <typename Real>
void AppendShortest(std::string& out, Real value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {  // also -0, which reads back as the same zero
        out += '0';
        return;
    }
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

template <typename Real>
NumberProblem ParseReal(std::string_view text, Real& value, RealForm form) {
    if (text.empty()) return NumberProblem::kEmpty;
    const char* const end = text.data() + text.size();
    Real parsed = 0;
    if constexpr (std::is_same_v<Real, double>) {
        if (ReadSimpleDecimal(text.data(), end, parsed) == end) {
            value = parsed;
            return NumberProblem::kNone;
        }
    }
    const auto format =
        form == RealForm::kDecimal ? std::chars_format::fixed : std::chars_format::general;
    const auto [stop, ec] = std::from_chars(text.data(), end, parsed, format);
    if (ec == std::errc::result_out_of_range) return NumberProblem::kOutOfRange;
    if (ec != std::errc{} || stop != end) return NumberProblem::kMalformed;
    if (!std::isfinite(parsed)) return NumberProblem::kNotFinite;
    value = parsed;
    return NumberProblem::kNone;
}

template NumberProblem ParseReal(std::string_view, double&, RealForm);
template NumberProblem ParseReal(std::string_view, float&, RealForm);

std::string RealText(double value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

std::string RealText(float value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

void AppendRealText(std::string& out, double value) { AppendShortest(out, value); }

void AppendFixed(std::string& out, double value, int decimals) {
    char text[352];  // the longest fixed text of a double, with 17 decimals
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}
void AppendRealText(std::string& out, float value) { AppendShortest(out, value); }

}  // namespace bz::standins
