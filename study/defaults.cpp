/*
 * Fills the host's study record with fixed defaults, then copies the kInputs table into the
 * separate input records, overwriting what they held.
 */
#include "study/defaults.h"

#include "study/identity.h"

namespace bz::study {

void WriteStudyDefaults(host::StudyInterface& sc, const InputRecords& inputs) {
    host::AssignHostString(sc.StudyName, kStudyName);
    host::AssignHostString(sc.StudyTitle, kStudyName);

    sc.HostSetting4 = 0;
    sc.HostSetting16 = 0;
    sc.HostSetting20 = 0;
    sc.HostSetting1312 = 1;

    host::AssignHostString(sc.TextInputName, kTextInputLabel);
    host::AssignHostString(sc.TextInput, kDefaultLogin);

    // Table entry i goes to record i, so both must keep the same order, and each pointer must be
    // valid.
    for (std::size_t i = 0; i < kInputs.size(); ++i) {
        host::StudyInput& input = *inputs[i];
        host::AssignHostString(input.Name, kInputs[i].label);
        input.ValueType = kInputs[i].value_type;
        input.Value = kInputs[i].default_value;
    }
}

}  // namespace bz::study
