#include "study/exports.h"

#include "host/host_array.h"
#include "study/defaults.h"
#include "study/driver.h"
#include "study/identity.h"

const char* scdll_DLLName() { return bz::study::kLibraryName; }

std::int32_t scdll_DLLVersion() { return bz::study::kLibraryVersion; }

void scsf_BrackmoorZones(bz::host::StudyInterface* sc) {
    // Both lookups come first on every call; each may ask the host to provide the inputs.
    bz::host::StudyInput& color = bz::host::HostArrayElement(sc->Inputs, 0);
    bz::host::StudyInput& adjustment = bz::host::HostArrayElement(sc->Inputs, 1);
    if (sc->IsDefaultsCall != 0) {
        bz::study::WriteStudyDefaults(*sc, color, adjustment);
        return;
    }
    bz::study::RunStudyCall(*sc, color, adjustment);
}
