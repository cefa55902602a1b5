/*
 * Turns a study input's stored 32 bits into an integer or a real according to its type tag.
 */
#include "host/study_input.h"

#include <cmath>
#include <limits>

namespace bz::host {

std::int32_t InputInteger(const StudyInput& input) {
    if (input.ValueType != kValueTypeReal) return static_cast<std::int32_t>(input.Value);
    const float real = std::bit_cast<float>(input.Value);
    if (std::isnan(real)) return 0;
    // 2147483648.0f is 2^31, which a float holds exactly; the largest int32 it cannot, so the
    // bound is tested with >=.
    if (real >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (real < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(real);
}

float InputReal(const StudyInput& input) {
    if (input.ValueType == kValueTypeReal) return std::bit_cast<float>(input.Value);
    return static_cast<float>(static_cast<std::int32_t>(input.Value));
}

}  // namespace bz::host
