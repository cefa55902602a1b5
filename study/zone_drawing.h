#pragma once

#include <cstdint>

#include "host/study_interface.h"
#include "reader/reader_binding.h"
#include "study/inputs.h"
#include "study/zone_state.h"

namespace bz::study {

// Draws every zone of every reader date that falls on the day of the bar at `sc.BarIndex`, each
// as a rectangle over the whole day in the inputs' colour, both prices shifted by their
// adjustment. Allocates nothing.
void DrawDayZones(host::StudyInterface& sc, const reader::ReaderBinding& reader,
                  const ZoneState& state, ZoneInputs inputs);

}  // namespace bz::study
