// A small study library for the chart host's own tests, built beside them: it registers itself
// as a study does, keeps a log of every call it gets and marks each day with one rectangle, so
// the host's driving and drawing store can be checked before any real study draws.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/host_array.h"
#include "host/host_string.h"
#include "host/interface_version.h"
#include "host/study_interface.h"

#if defined(_WIN32)
#define BRK_FIXTURE_EXPORT extern "C" __declspec(dllexport)
#else
#define BRK_FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace bz::host;

std::string call_log;
std::int32_t last_drawing_number = 1;
std::int32_t instances_seen = 0;

std::int32_t Day(double date_time) { return static_cast<std::int32_t>(std::floor(date_time)); }

void Log(const char* format, long a, long b, long c, long d) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    call_log += line;
}

void MarkDay(StudyInterface& sc, StudyInput& color, StudyInput& adjustment, std::int32_t day) {
    std::int32_t number = last_drawing_number + 1;
    while (sc.DrawingExists(sc.ChartNumber, number) != 0) ++number;
    last_drawing_number = number;

    DrawingRequest request;
    ResetDrawingRequest(request);
    request.ChartNumber = sc.ChartNumber;
    request.DrawingNumber = number;
    const double shift = InputReal(adjustment);
    request.FirstPrice = static_cast<float>(101.0 + shift);
    request.SecondPrice = static_cast<float>(99.0 + shift);
    request.Host40 = 0;
    request.Host284 = 12;
    request.Host288 = 1;
    request.FirstColor = request.SecondColor = static_cast<std::uint32_t>(InputInteger(color));
    request.FirstDateTime = day;
    request.SecondDateTime = day + 1.0;
    const std::string text = HostStringText(sc.TextInput);
    // Requests a host must refuse, on demand of the text input.
    if (text.find("wrong-size") != std::string::npos) request.RecordSize = 12;
    if (text.find("wrong-version") != std::string::npos) request.RecordVersion = 1;
    if (text.find("wrong-chart") != std::string::npos) request.ChartNumber = sc.ChartNumber + 100;
    sc.AddDrawing(&request);
    DestroyDrawingRequest(request);
}

}  // namespace

BRK_FIXTURE_EXPORT const char* scdll_DLLName() { return "Fixture"; }
BRK_FIXTURE_EXPORT std::int32_t scdll_DLLVersion() { return bz::host::kInterfaceVersion; }

// "d" defaults, "c" calculation, "l" last call: chart, bar, the instance's first storage
// integer on entry, and the instance's number (given on its first calculation, counted from
// the last clearing of the log).
BRK_FIXTURE_EXPORT const char* fixture_CallLog() { return call_log.c_str(); }
BRK_FIXTURE_EXPORT void fixture_ClearLog() {
    call_log.clear();
    instances_seen = 0;
}

BRK_FIXTURE_EXPORT void scsf_DayMarks(StudyInterface* sc) {
    StudyInput& color = HostArrayElement(sc->Inputs, 0);
    StudyInput& adjustment = HostArrayElement(sc->Inputs, 1);
    auto* storage = static_cast<std::int32_t*>(sc->InstanceStorage);
    if (sc->IsDefaultsCall != 0) {
        Log("d%ld ", sc->ChartNumber, 0, 0, 0);
        AssignHostString(sc->StudyName, "DayMarks");
        AssignHostString(sc->StudyTitle, "Day marks");
        AssignHostString(sc->TextInputName, "User/Password/ZoneFile");
        AssignHostString(sc->TextInput, "fixture/hunter2/zones");
        AssignHostString(color.Name, "MarkColor");
        color.ValueType = kValueTypeColor;
        color.Value = 255;
        AssignHostString(adjustment.Name, "MarkAdjustment");
        adjustment.ValueType = kValueTypeReal;
        adjustment.Value = 0;
        sc->HostSetting1312 = 1;
        return;
    }
    // What a call leaves in the members a study may write must not reach the next call, but
    // the host keeps the settings the defaults call wrote.
    if (sc->RecordSize != static_cast<std::int32_t>(sizeof *sc) || sc->StudyTitle.OwnsText != 0 ||
        HostStringText(sc->StudyTitle)[0] != '\0' ||
        HostStringText(sc->Inputs.Default.Name)[0] != '\0') {
        Log("dirty-record ", 0, 0, 0, 0);
    }
    if (sc->HostSetting1312 != 1) Log("setting-lost ", 0, 0, 0, 0);
    if (storage[0] == 0) storage[1] = ++instances_seen;
    if (sc->IsLastCall != 0) {
        Log("l%ld:%ld:%ld:%ld ", sc->ChartNumber, sc->BarIndex, storage[0], storage[1]);
        storage[0] = 0;
    } else {
        Log("c%ld:%ld:%ld:%ld ", sc->ChartNumber, sc->BarIndex, storage[0], storage[1]);
        storage[0] = 1;
        const double now = HostArrayElement(sc->BarDateTimes, sc->BarIndex);
        const double before = HostArrayElement(sc->BarDateTimes, sc->BarIndex - 1);
        if (sc->BarIndex == 0 || Day(now) > Day(before)) MarkDay(*sc, color, adjustment, Day(now));
    }
    // Scribbles on what the host must set again before the next call.
    sc->RecordSize = 3;
    sc->IsDefaultsCall = 1;
    sc->BarIndex = -9;
    sc->IsLastCall = 1;
    AssignHostString(sc->StudyTitle, "scribbled");
    AssignHostString(sc->Inputs.Default.Name, "scribbled");
}
