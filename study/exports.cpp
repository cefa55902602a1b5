#include "study/exports.h"

#include "host/host_array.h"
#include "study/defaults.h"
#include "study/driver.h"
#include "study/identity.h"

const char* scdll_DLLName() { return bz::study::kLibraryName; }

std::int32_t scdll_DLLVersion() { return bz::study::kLibraryVersion; }

void scsf_BrackmoorZones(bz::host::StudyInterface* sc) {
    // Every input's lookup comes first on every call; each may ask the host to provide the inputs.
    const bz::study::InputRecords inputs = bz::study::LookUpInputs(sc->Inputs);
    if (sc->IsDefaultsCall != 0) {
        bz::study::WriteStudyDefaults(*sc, inputs);
        return;
    }
    bz::study::RunStudyCall(*sc, inputs);
}
