// The drawing numbers, but each search starts at 1 instead of above the last number taken.
#include "study/drawing_numbers.h"

namespace bz::study {
namespace {
std::int32_t last_drawing_number = 1;
}

std::int32_t& LastDrawingNumber() { return last_drawing_number; }

std::int32_t NextDrawingNumber(const host::StudyInterface& sc, std::int32_t chart_number) {
    std::int32_t candidate = 1;
    while (sc.DrawingExists(chart_number, candidate) != 0) ++candidate;
    last_drawing_number = candidate;
    return candidate;
}

}  // namespace bz::study
