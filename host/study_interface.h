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
// Beside each member, who writes it and on which call:
//   host            the host, before every call (and it reads back what a study wrote);
//   study/defaults  the study, on the defaults call, for the host to keep;
//   study/every     the study, on every call but the defaults call.
struct StudyInterface {
    std::int32_t RecordSize;      // host: sizeof(StudyInterface) of the host that filled it
    std::int32_t HostSetting4;    // study/defaults: 0
    std::int32_t HostSetting8;    // study/every: 0
    std::int32_t IsDefaultsCall;  // host: nonzero: register names, inputs and settings only
    std::int32_t HostSetting16;   // study/defaults: 0
    std::int32_t HostSetting20;   // study/defaults: 0
    std::int32_t IsLastCall;      // host: nonzero: the instance goes, or the chart closes
    std::int32_t BarIndex;        // host: the bar of this calculation call, from 0
    std::int32_t ChartNumber;     // host: the chart the instance is on
    // host: the per-instance block, kept by the host for the instance's life: six or more 32-bit
    // integers, the first 0 for a new instance. study/every: its contents. The study keeps no
    // copy of the pointer.
    void* InstanceStorage;
    // host: nonzero when `drawing_number` is in use on chart `chart_number`.
    std::int32_t (*DrawingExists)(std::int32_t chart_number, std::int32_t drawing_number);
    // host: adds a drawing; the host copies what it keeps, as the request dies when this returns.
    std::int32_t (*AddDrawing)(DrawingRequest* request);
    HostString StudyName;      // study/defaults (the host gives it empty and releases it after)
    HostString StudyTitle;     // study/defaults (likewise)
    HostString TextInputName;  // study/defaults (likewise)
    // host: the user's text input (empty on the defaults call); study/defaults: its default
    HostString TextInput;
    HostArray<double> BarDateTimes;  // host: the chart's bars, days
    // host: the instance's inputs, kept for its life; study/defaults: their names, types and
    // defaults. `Inputs.Default` is the host's, for an element out of range.
    HostArray<StudyInput> Inputs;
    std::uint8_t HostReserved[1124];  // host
    std::int32_t HostSetting1312;     // study/defaults: 1
    std::int32_t HostReservedEnd;     // host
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
