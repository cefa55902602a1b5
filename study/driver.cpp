#include "study/driver.h"

namespace bz::study {

void RunStudyCall(host::StudyInterface&, host::StudyInput&, host::StudyInput&) {}

}  // namespace bz::study
