// The host's per-call record of a study, shared by the study and any host that runs it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/drawing_request.h"
#include "host/host_array.h"
#include "host/host_string.h"
#include "host/study_input.h"

namespace bz::host {

// The host fills one record per call. It and everything it points to are the host's and valid for
// that call only. Byte positions are those of the 32-bit Windows target (asserted below).
// Members named HostSetting<N>, at byte position N, are settings whose meaning is the host's.
struct StudyInterface {
    std::int32_t RecordSize;  // sizeof(StudyInterface) of the host that filled it
    std::int32_t HostSetting4;
    std::int32_t HostSetting8;
    std::int32_t IsDefaultsCall;  // nonzero: register names, inputs and settings only
    std::int32_t HostSetting16;
    std::int32_t HostSetting20;
    std::int32_t IsLastCall;  // nonzero: the instance is being removed or the chart closed
    std::int32_t BarIndex;
    std::int32_t ChartNumber;
    // Per-instance block, kept by the host for the instance's life: six or more 32-bit integers,
    // the first 0 for a new instance. The study keeps no copy of the pointer.
    void* InstanceStorage;
    // Nonzero when `drawing_number` is in use on chart `chart_number`.
    std::int32_t (*DrawingExists)(std::int32_t chart_number, std::int32_t drawing_number);
    // Adds a drawing; the host copies what it keeps, as the request dies when this returns.
    std::int32_t (*AddDrawing)(DrawingRequest* request);
    HostString StudyName;
    HostString StudyTitle;
    HostString TextInputName;
    HostString TextInput;
    HostArray<double> BarDateTimes;  // days
    HostArray<StudyInput> Inputs;
    std::uint8_t HostReserved[1124];
    std::int32_t HostSetting1312;
    std::int32_t HostReservedEnd;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(StudyInterface, HostSetting4) == 4);
static_assert(offsetof(StudyInterface, HostSetting8) == 8);
static_assert(offsetof(StudyInterface, HostSetting16) == 16);
static_assert(offsetof(StudyInterface, HostSetting20) == 20);
static_assert(offsetof(StudyInterface, HostSetting1312) == 1312);
static_assert(sizeof(StudyInput) == 24);
#endif

}  // namespace bz::host
