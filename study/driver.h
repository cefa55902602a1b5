#pragma once

#include "host/study_interface.h"
#include "study/inputs.h"

namespace bz::study {

// Every call that is not a defaults call: calculation calls for one bar and the last call, with
// the input records the call's lookups found.
void RunStudyCall(host::StudyInterface& sc, const InputRecords& inputs);

}  // namespace bz::study
