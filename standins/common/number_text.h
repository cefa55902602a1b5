// Numbers as the stand-ins read and write them: one parser for reals and whole numbers in text,
// with a fast road for plain decimals, and one formatter for reals.
#pragma once

#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace bz::standins {

namespace number_text_detail {

inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The decimal digits from `p` on, as far as they go, appended to the `count` digits already in
// `digits`: up to the ninth of them in 32 bits, which a 32-bit build multiplies in one
// instruction (not three), the rest in 64. Returns where the digits stop.
inline const char* AppendDigits(const char* p, const char* end, std::uint64_t& digits,
                                std::ptrdiff_t count) {
    const auto is_digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    if (count < 9) {
        auto small = static_cast<std::uint32_t>(digits);
        const char* const small_end = end - p > 9 - count ? p + (9 - count) : end;
        while (p != small_end && is_digit(*p))
            small = small * 10 + static_cast<unsigned>(*p++ - '0');
        digits = small;
    }
    while (p != end && is_digit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    return p;
}

}  // namespace number_text_detail

// Reads [-]digits[.digits] with at most 15 digits from `begin`, as far as it goes before `end`.
// Returns where it stopped, or nullptr when the text there is not of that simple form, and the
// caller goes to ParseReal. With so few digits the digits form an integer below 2^53 and the
// power of ten is exact, so one IEEE division gives the correctly rounded value: the very double
// that std::from_chars gives, at a fraction of its cost.
inline const char* ReadSimpleDecimal(const char* begin, const char* end, double& value) {
#if FLT_EVAL_METHOD == 0  // doubles are computed as doubles, not in a wider format
    using number_text_detail::kPowersOfTen;
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const integer_start = p;
    p = number_text_detail::AppendDigits(p, end, digits, 0);
    const std::ptrdiff_t integer_digits = p - integer_start;
    if (integer_digits == 0) return nullptr;
    std::ptrdiff_t fraction_digits = 0;
    if (p != end && *p == '.') {
        const char* const fraction_start = ++p;
        p = number_text_detail::AppendDigits(p, end, digits, integer_digits);
        fraction_digits = p - fraction_start;
        if (fraction_digits == 0) return nullptr;
    }
    if (integer_digits + fraction_digits > 15) return nullptr;
    // Digits that fit 31 bits convert as a 32-bit integer, which a 32-bit build does in one
    // instruction; the value is the same either way.
    const double whole = digits <= 0x7FFFFFFFu
                             ? static_cast<double>(static_cast<std::int32_t>(digits))
                             : static_cast<double>(digits);
    const double magnitude = whole / kPowersOfTen[fraction_digits];
    value = negative ? -magnitude : magnitude;
    return p;
#else
    (void)begin, (void)end, (void)value;
    return nullptr;
#endif
}

// Why a text is not a number.
enum class NumberProblem {
    kNone,
    kEmpty,
    kMalformed,   // not of the form asked for, or more after it
    kOutOfRange,  // of the form, but beyond what the type holds
    kNotFinite,   // "inf", "nan" and the like, where only finite reals are wanted
};

// The forms of a real: plain decimals only ("-3", "4712.25", ".5"), or those and exponents
// ("1e5"), as std::from_chars reads them; neither takes a '+' or spaces.
enum class RealForm { kDecimal, kDecimalOrExponent };

// The whole of `text` as a finite real of the type asked for (a double or a 32-bit real),
// correctly rounded; `value` is set only when the answer is kNone.
template <typename Real>
NumberProblem ParseReal(std::string_view text, Real& value,
                        RealForm form = RealForm::kDecimalOrExponent);
extern template NumberProblem ParseReal(std::string_view, double&, RealForm);
extern template NumberProblem ParseReal(std::string_view, float&, RealForm);

// The whole of `text` as a whole number in `base` (no sign for unsigned types, '-' only for
// signed ones, no '+', no spaces, no "0x"); `value` is set only when the answer is kNone.
template <typename Whole>
NumberProblem ParseWhole(std::string_view text, Whole& value, int base = 10) {
    static_assert(std::is_integral_v<Whole>);
    if (text.empty()) return NumberProblem::kEmpty;
    Whole parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (ec == std::errc::result_out_of_range) return NumberProblem::kOutOfRange;
    if (ec != std::errc{} || end != text.data() + text.size()) return NumberProblem::kMalformed;
    value = parsed;
    return NumberProblem::kNone;
}

// Reals as text, the same on every build: the shortest form that reads back to the same value,
// "0" for either zero and "null" for infinities and NaN (as JSON has neither).
std::string RealText(double value);
// A 32-bit real as its own shortest form ("100.25", not the digits of its widening).
std::string RealText(float value);
// The same, appended.
void AppendRealText(std::string& out, double value);
void AppendRealText(std::string& out, float value);

// `value` with exactly `decimals` digits after the point (0 to 17), correctly rounded: the text
// printf's "%.*f" writes, appended, at a fraction of its cost.
void AppendFixed(std::string& out, double value, int decimals);

}  // namespace bz::standins
