/*
 * Sets up a study's record for a call and takes its strings back by two lifetimes: those in the
 * record go after the call, the inputs' names with the instance that holds them.
 */
#include "host/host_call.h"

#include <initializer_list>

namespace bz::host {

HostString EmptyHostString(char* empty_text) { return HostString{empty_text, 0, 0, empty_text}; }

void FillStudyInterface(StudyInterface& sc, char* empty_text, void* storage, StudyInput* inputs,
                        std::int32_t input_count) {
    // Overwrites the strings without freeing them, so a record used before must go through
    // ReleaseStudyInterface first.
    sc = StudyInterface{};
    sc.RecordSize = sizeof sc;
    sc.InstanceStorage = storage;
    sc.StudyName = sc.StudyTitle = sc.TextInputName = sc.TextInput = EmptyHostString(empty_text);
    sc.Inputs.Data = inputs;
    sc.Inputs.Count = input_count;
    sc.Inputs.Default = StudyInput{EmptyHostString(empty_text), 0, 0};
}

void ReleaseStudyInterface(StudyInterface& sc) {
    // The default input's name is among them because HostArrayElement hands out Default, writable,
    // when there are no inputs to read.
    for (HostString* string : {&sc.StudyName, &sc.StudyTitle, &sc.TextInputName, &sc.TextInput,
                               &sc.Inputs.Default.Name}) {
        ReleaseHostString(*string);
    }
}

void ReleaseInputNames(StudyInput* inputs, std::int32_t input_count) {
    for (std::int32_t i = 0; i < input_count; ++i) ReleaseHostString(inputs[i].Name);
}

}  // namespace bz::host
