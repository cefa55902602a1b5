#include "standins/chart_host/chart.h"

namespace bz::chart_host {

StudyInstance::StudyInstance(int id, InstanceSettings settings)
    : id(id), settings(std::move(settings)) {
    for (auto& input : inputs) input.Name = host::HostString{empty_text, 0, 0, empty_text};
}

StudyInstance::~StudyInstance() {
    for (auto& input : inputs) host::ReleaseHostString(input.Name);
}

}  // namespace bz::chart_host
