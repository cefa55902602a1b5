#pragma once

#include <cstdint>

#include "host/study_interface.h"

namespace bz::study {

// The drawing number taken last by any instance on any chart of the process; 1 at load.
std::int32_t& LastDrawingNumber();

// The first number above the last one taken that `sc.DrawingExists` reports free on the chart;
// it is taken at once, whatever the host then does with the drawing.
std::int32_t NextDrawingNumber(const host::StudyInterface& sc, std::int32_t chart_number);

}  // namespace bz::study
