// The study's exports, but the defaults call writes 1 and 0 into the wrong two host settings.
#include "study/exports.h"

#include "host/host_array.h"
#include "study/defaults.h"
#include "study/driver.h"
#include "study/identity.h"

const char* scdll_DLLName() { return bz::study::kLibraryName; }

std::int32_t scdll_DLLVersion() { return bz::study::kLibraryVersion; }

void scsf_BrackmoorZones(bz::host::StudyInterface* sc) {
    const bz::study::InputRecords inputs = bz::study::LookUpInputs(sc->Inputs);
    if (sc->IsDefaultsCall != 0) {
        bz::study::WriteStudyDefaults(*sc, inputs);
        sc->HostSetting16 = 1;
        sc->HostSetting1312 = 0;
        return;
    }
    bz::study::RunStudyCall(*sc, inputs);
}
