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

namespace {

// The quick road for AppendFixed, where the rounding is sure. A product with an exact power of
// ten is rounded to the nearest double, which keeps its side of every half below 2^52 (each is a
// double there), so only a product that is a half itself needs the exact value's digits. False
// leaves those, large values, infinities and NaN to the exact formatter.
bool AppendFixedQuickly(std::string& out, double value, int decimals) {
    if (decimals < 0 || decimals > 6) return false;
    const double scaled = std::fabs(value) * number_text_detail::kPowersOfTen[decimals];
    if (!(scaled < 0x1p52)) return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact
    if (fraction == 0.5) return false;
    auto digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char text[26];  // a sign, the point and at most 16 digits (or a 0 and 6 decimals)
    char* const end = text + sizeof text;
    char* p = end;
    for (int d = 0; d < decimals; ++d, digits /= 10) *--p = static_cast<char>('0' + digits % 10);
    if (decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    if (std::signbit(value)) *--p = '-';  // as printf writes -0.001 and -0.0: "-0.00"
    out.append(p, end);
    return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
    if (AppendFixedQuickly(out, value, decimals)) return;
    char text[352];  // the longest fixed text of a double, with 17 decimals
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}
void AppendRealText(std::string& out, float value) { AppendShortest(out, value); }

}  // namespace bz::standins
