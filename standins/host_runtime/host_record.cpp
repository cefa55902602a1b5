/*
 * Fills the host's study interface on construction and releases it, then the input names, on
 * destruction.
 */
#include "standins/host_runtime/host_record.h"

#include "host/host_call.h"

namespace bz::host_runtime {

std::string Text(const host::HostString& string) { return host::HostStringText(string); }

HostRecord::HostRecord() {
    for (auto& input : inputs) input.Name = EmptyHostString(empty_text);
    host::FillStudyInterface(sc, empty_text, storage, inputs, study::kInputCount);
}

HostRecord::~HostRecord() {
    host::ReleaseStudyInterface(sc);
    host::ReleaseInputNames(inputs, study::kInputCount);
}

// Stores only the pointer and count, so the vector must outlive their use, and a resize calls for
// setting them again.
void HostRecord::SetBarTimes(std::vector<double>& bar_times) {
    sc.BarDateTimes.Data = bar_times.data();
    sc.BarDateTimes.Count = static_cast<std::int32_t>(bar_times.size());
}

}  // namespace bz::host_runtime
