#pragma once

#include "host/study_interface.h"
#include "study/inputs.h"

namespace bz::study {

// The whole defaults call: names, host settings, the text input and every input's label, type
// and default. Touches nothing but `sc` and the input records.
void WriteStudyDefaults(host::StudyInterface& sc, const InputRecords& inputs);

}  // namespace bz::study
