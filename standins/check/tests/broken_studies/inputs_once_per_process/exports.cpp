// The study's exports, but the inputs are read on the first calculation call of the process only.
#include "study/exports.h"

#include <array>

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
    static std::array<bz::host::StudyInput, bz::study::kInputCount> copies = [&] {
        std::array<bz::host::StudyInput, bz::study::kInputCount> first{};
        for (std::size_t i = 0; i < first.size(); ++i) first[i] = *inputs[i];
        return first;
    }();
    bz::study::InputRecords records{};
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = &copies[i];
    bz::study::RunStudyCall(*sc, records);
}
