#include "study/exports.h"

#include "host/host_array.h"
#include "study/defaults.h"
#include "study/driver.h"
#include "study/identity.h"

const char* scdll_DLLName() { return bz::study::kLibraryName; }

std::int32_t scdll_DLLVersion() { return bz::study::kLibraryVersion; }

void scsf_BrackmoorZones(bz::host::StudyInterface* sc) {
    // Every input's lookup comes first on every call; each may ask the host to provide the inputs.
    bz::study::InputRecords inputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i] = &bz::host::HostArrayElement(sc->Inputs, static_cast<std::int32_t>(i));
    }
    if (sc->IsDefaultsCall != 0) {
        bz::study::WriteStudyDefaults(*sc, inputs);
        return;
    }
    bz::study::RunStudyCall(*sc, inputs);
}
