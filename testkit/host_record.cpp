/*
 * Builds a host record whose texts start empty and whose pointers lead to its own members, and
 * releases those texts when it is destroyed.
 */
#include "testkit/host_record.h"

namespace bz::testkit {

host::HostString EmptyHostString(char* empty_text) {
    return host::HostString{empty_text, 0, 0, empty_text};
}

std::string Text(const host::HostString& string) { return host::HostStringText(string); }

HostRecord::HostRecord() {
    for (auto& input : inputs) input.Name = EmptyHostString(empty_text);
    sc.RecordSize = sizeof sc;
    // `sc` points into this object, so a copied record would still refer to the original's
    // storage.
    sc.InstanceStorage = storage;
    sc.StudyName = EmptyHostString(empty_text);
    sc.StudyTitle = EmptyHostString(empty_text);
    sc.TextInputName = EmptyHostString(empty_text);
    sc.TextInput = EmptyHostString(empty_text);
    sc.Inputs.Data = inputs;
    sc.Inputs.Count = 2;
    sc.Inputs.Default.Name = EmptyHostString(empty_text);
}

HostRecord::~HostRecord() {
    for (auto* string : {&sc.StudyName, &sc.StudyTitle, &sc.TextInputName, &sc.TextInput,
                         &inputs[0].Name, &inputs[1].Name, &sc.Inputs.Default.Name}) {
        host::ReleaseHostString(*string);
    }
}

// Keeps a pointer, not a copy: the vector must outlive its use and not be resized meanwhile.
void HostRecord::SetBarTimes(std::vector<double>& bar_times) {
    sc.BarDateTimes.Data = bar_times.data();
    sc.BarDateTimes.Count = static_cast<std::int32_t>(bar_times.size());
}

}  // namespace bz::testkit
