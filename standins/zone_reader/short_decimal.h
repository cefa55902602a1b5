// A zone file's usual price, read where a line end is known to follow it within the text: no
// check of the text's end at each byte, digits in 32 bits. A quarter off the one-thread parse of
// a large file, against ReadSimpleDecimal's bounded loops.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "standins/common/number_text.h"

namespace bz::zone_reader {

// The most a short decimal can be, either way: nine digits.
inline constexpr double kLargestShortDecimal = 999'999'999;

// [-]digits[.digits] of at most nine digits from `p`, which a byte that is neither a digit nor
// a point follows before the text's end: the value and where it stops, as ReadSimpleDecimal gives
// them. nullptr for anything else, which ReadSimpleDecimal then reads (or refuses).
inline const char* ReadShortDecimal(const char* p, double& value) {
#if FLT_EVAL_METHOD == 0  // as ReadSimpleDecimal: doubles computed as doubles
    const auto read_digits = [](const char*& at, std::uint32_t& digits) {
        const char* const start = at;
        for (unsigned digit; (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) < 10; ++at) {
            digits = digits * 10 + digit;  // wraps past nine digits, which are refused below
        }
        return at - start;
    };
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint32_t digits = 0;
    const std::ptrdiff_t integer_digits = read_digits(p, digits);
    std::ptrdiff_t fraction_digits = 0;
    if (*p == '.') {
        ++p;
        fraction_digits = read_digits(p, digits);
        if (fraction_digits == 0) return nullptr;
    }
    if (integer_digits == 0 || integer_digits + fraction_digits > 9) return nullptr;
    // ReadSimpleDecimal's own steps, so its very double.
    const double whole = static_cast<double>(static_cast<std::int32_t>(digits));
    const double magnitude = whole / standins::number_text_detail::kPowersOfTen[fraction_digits];
    value = negative ? -magnitude : magnitude;
    return p;
#else
    (void)p, (void)value;
    return nullptr;
#endif
}

}  // namespace bz::zone_reader
