#include "standins/chart_host/chart.h"

namespace bz::chart_host {

StudyInstance::StudyInstance(int id, InstanceSettings settings)
    : id(id), settings(std::move(settings)) {
    const host::HostString empty{empty_text, 0, 0, empty_text};
    for (auto& input : inputs) input.Name = empty;
    record.StudyName = record.StudyTitle = record.TextInputName = record.TextInput = empty;
}

StudyInstance::~StudyInstance() {
    for (auto& input : inputs) host::ReleaseHostString(input.Name);
}

}  // namespace bz::chart_host
