#pragma once

#include "host/study_interface.h"

namespace bz::study {

// Every call that is not a defaults call: calculation calls for one bar and the last call.
void RunStudyCall(host::StudyInterface& sc, host::StudyInput& color, host::StudyInput& adjustment);

}  // namespace bz::study
