#pragma once

#include "host/study_interface.h"
#include "study/inputs.h"

namespace bz::study {

// Every call that is not a defaults call: calculation calls for one bar and the last call, with
// the values the call's inputs hold.
void RunStudyCall(host::StudyInterface& sc, ZoneInputs inputs);

}  // namespace bz::study
