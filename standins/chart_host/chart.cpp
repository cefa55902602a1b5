/*
 * Gives each input of a study instance an empty host string as its name, and releases the names
 * when the instance dies.
 */
#include "standins/chart_host/chart.h"

#include "host/host_call.h"

namespace bz::chart_host {

StudyInstance::StudyInstance(int id, InstanceSettings settings)
    : id(id), settings(std::move(settings)) {
    for (auto& input : inputs) input.Name = host::EmptyHostString(empty_text);
}

StudyInstance::~StudyInstance() {
    host::ReleaseInputNames(inputs.data(), static_cast<std::int32_t>(inputs.size()));
}

}  // namespace bz::chart_host
