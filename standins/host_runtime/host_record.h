// A host's per-call record with everything it points to, laid out as a host fills it for a study
// instance: the study's inputs, empty strings, zeroed instance storage, no bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_call.h"
#include "host/study_interface.h"
#include "study/inputs.h"

namespace bz::host_runtime {

class HostRecord {
  public:
    HostRecord();
    // Releases whatever text the study left in the record's strings.
    ~HostRecord();
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    // Points the record at `bar_times` (which must stay put while the record is used).
    void SetBarTimes(std::vector<double>& bar_times);

    char empty_text[1] = {'\0'};
    host::StudyInput inputs[study::kInputCount] = {};
    std::int32_t storage[8] = {};
    host::StudyInterface sc = {};
};

// An empty string of the host's, at `empty_text`.
using host::EmptyHostString;

std::string Text(const host::HostString& string);

}  // namespace bz::host_runtime
