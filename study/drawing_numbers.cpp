#include "study/drawing_numbers.h"

#include <limits>

namespace bz::study {
namespace {
std::int32_t last_drawing_number = 1;
}

std::int32_t& LastDrawingNumber() { return last_drawing_number; }

std::int32_t NextDrawingNumber(const host::StudyInterface& sc, std::int32_t chart_number) {
    constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
    // Past the highest number the search goes on from 1; after every positive number has been
    // asked about once it takes the one it stands on rather than ask for ever.
    const auto following = [](std::int32_t number) { return number >= kHighest ? 1 : number + 1; };
    std::int32_t candidate = following(last_drawing_number);
    for (std::int32_t asked = 1; sc.DrawingExists(chart_number, candidate) != 0 && asked < kHighest;
         ++asked) {
        candidate = following(candidate);
    }
    last_drawing_number = candidate;
    return candidate;
}

}  // namespace bz::study
