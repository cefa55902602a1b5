#include "study/defaults.h"

#include "study/identity.h"

namespace bz::study {

void WriteStudyDefaults(host::StudyInterface& sc, host::StudyInput& color,
                        host::StudyInput& adjustment) {
    host::AssignHostString(sc.StudyName, kStudyName);
    host::AssignHostString(sc.StudyTitle, kStudyName);

    sc.HostSetting4 = 0;
    sc.HostSetting16 = 0;
    sc.HostSetting20 = 0;
    sc.HostSetting1312 = 1;

    host::AssignHostString(sc.TextInputName, kTextInputLabel);
    host::AssignHostString(sc.TextInput, kDefaultLogin);

    host::AssignHostString(color.Name, kColorInputLabel);
    host::SetInputInteger(color, host::kValueTypeColor, kDefaultColor);

    host::AssignHostString(adjustment.Name, kAdjustmentInputLabel);
    host::SetInputReal(adjustment, host::kValueTypeReal, kDefaultAdjustment);
}

}  // namespace bz::study
