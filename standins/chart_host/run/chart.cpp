/*
 * Points a new instance's input labels and record texts at the instance's own empty text, and
 * releases the labels' names when the instance is destroyed.
 */
#include "standins/chart_host/run/chart.h"

#include "host/host_call.h"

namespace bz::chart_host {

StudyInstance::StudyInstance(int id, InstanceSettings settings)
    : id(id), settings(std::move(settings)) {
    const host::HostString empty = host::EmptyHostString(empty_text);
    for (auto& input : inputs) input.Name = empty;
    record.StudyName = record.StudyTitle = record.TextInputName = record.TextInput = empty;
}

StudyInstance::~StudyInstance() {
    host::ReleaseInputNames(inputs.data(), static_cast<std::int32_t>(inputs.size()));
}

}  // namespace bz::chart_host
