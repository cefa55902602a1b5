// The study's exports, but every calculation call writes to an address nothing maps.
#include "study/exports.h"

#include <cstdint>

#include "host/host_array.h"
#include "study/defaults.h"
#include "study/identity.h"

const char* scdll_DLLName() { return bz::study::kLibraryName; }

std::int32_t scdll_DLLVersion() { return bz::study::kLibraryVersion; }

void scsf_BrackmoorZones(bz::host::StudyInterface* sc) {
    const bz::study::InputRecords inputs = bz::study::LookUpInputs(sc->Inputs);
    if (sc->IsDefaultsCall != 0) {
        bz::study::WriteStudyDefaults(*sc, inputs);
        return;
    }
    std::int32_t* volatile nowhere = reinterpret_cast<std::int32_t*>(std::uintptr_t{16});
    *nowhere = sc->BarIndex;
}
