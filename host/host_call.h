// Filling a study's record for one call and releasing it after, as every host does: the chart
// host stand-in, show_defaults and the tests' host record share these.
#pragma once

#include <cstdint>

#include "host/study_interface.h"

namespace bz::host {

// An empty string of the host's, at `empty_text` (which must outlive it).
HostString EmptyHostString(char* empty_text);

// Clears `sc` and fills it as a host does before a call: RecordSize, every string of the record
// empty at `empty_text`, the instance's `storage` and its `input_count` inputs at `inputs`. The
// call's kind, bar, chart, settings and operations are the caller's to set after.
void FillStudyInterface(StudyInterface& sc, char* empty_text, void* storage, StudyInput* inputs,
                        std::int32_t input_count);

// After a call: gives back what the study left in the record's own strings (the names, the text
// input and the inputs' default name). The inputs' names are the instance's and stay.
void ReleaseStudyInterface(StudyInterface& sc);

// When an instance goes: gives back its inputs' names.
void ReleaseInputNames(StudyInput* inputs, std::int32_t input_count);

}  // namespace bz::host
