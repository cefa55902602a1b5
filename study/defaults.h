#pragma once

#include "host/study_interface.h"

namespace bz::study {

// The whole defaults call: names, host settings, the text input and the two inputs' labels,
// types and defaults. Touches nothing but `sc` and the two input records.
void WriteStudyDefaults(host::StudyInterface& sc, host::StudyInput& color,
                        host::StudyInput& adjustment);

}  // namespace bz::study
