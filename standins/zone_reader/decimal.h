// Decimals as zone files write them ("4712.25", "-3", "0.5"), read fast and exactly.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace bz::zone_reader {

// Reads [-]digits[.digits] with at most 15 digits from `begin`, as far as it goes before `end`.
// Returns where it stopped, or nullptr when the text there is not of that simple form, and the
// caller goes to std::from_chars. With so few digits the digits form an integer below 2^53 and
// the power of ten is exact, so one IEEE division gives the correctly rounded value: the very
// double that std::from_chars gives, at a fraction of its cost.
inline const char* ReadSimpleDecimal(const char* begin, const char* end, double& value) {
#if FLT_EVAL_METHOD == 0  // doubles are computed as doubles, not in a wider format
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const integer_start = p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    }
    const std::ptrdiff_t integer_digits = p - integer_start;
    if (integer_digits == 0) return nullptr;
    std::ptrdiff_t fraction_digits = 0;
    if (p != end && *p == '.') {
        const char* const fraction_start = ++p;
        while (p != end && static_cast<unsigned char>(*p - '0') < 10) {
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        }
        fraction_digits = p - fraction_start;
        if (fraction_digits == 0) return nullptr;
    }
    if (integer_digits + fraction_digits > 15) return nullptr;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction_digits];
    value = negative ? -magnitude : magnitude;
    return p;
#else
    (void)begin, (void)end, (void)value;
    return nullptr;
#endif
}

}  // namespace bz::zone_reader
