// The study's exports, but the colour and the adjustment are read on the first calculation call
// of the process only.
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
        return;
    }
    // Copies of the records as the first calculation call found them.
    static bz::host::StudyInput colour = *inputs[bz::study::kColorInput];
    static bz::host::StudyInput adjustment = *inputs[bz::study::kAdjustmentInput];
    bz::study::RunStudyCall(*sc, bz::study::InputRecords{&colour, &adjustment});
}
