// The scan a study must make at every bar that starts a day: the study's own day-start code
// (every reader date of the open zone set read through the library's entry point and reduced to
// its day, the day's zones drawn) run on its own, on one bar a day. The chart host's
// whole-process figure at 10,000,000 bars is printed less this (scripts/lib/host-bench).
//
//     date_scan LIBRARY LOGIN DAY_STARTS
//
// Opens LOGIN through the reader library at LIBRARY and times DAY_STARTS day starts, each on the
// day of the next reader date (the bars of the host benchmark have a zone date on every day), the
// login and the open outside the timing; the last word printed is the seconds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/drawing_request.h"
#include "host/host_call.h"
#include "host/study_interface.h"
#include "reader/reader_binding.h"
#include "standins/zone_reader/reader_library.h"
#include "study/zone_drawing.h"
#include "study/zone_state.h"

namespace {

std::uint64_t drawings = 0;
std::int32_t DrawingExists(std::int32_t, std::int32_t) { return 0; }
std::int32_t AddDrawing(bz::host::DrawingRequest*) { return ++drawings, 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: date_scan LIBRARY LOGIN DAY_STARTS\n");
        return 2;
    }
    bz::zone_reader::ReaderLibrary library;
    std::string error;
    if (!bz::zone_reader::LoadReaderLibrary(argv[1], library, error)) {
        std::fprintf(stderr, "date_scan: %s\n", error.c_str());
        return 1;
    }
    const bz::reader::ReaderBinding reader{nullptr,
                                           true,
                                           true,
                                           true,
                                           library.open,
                                           library.close,
                                           library.zone_count,
                                           library.date_count,
                                           library.date,
                                           library.zone_bottom,
                                           library.zone_top};
    const std::int32_t handle = reader.QLXNewSlash(argv[2]);
    const long starts = std::strtol(argv[3], nullptr, 10);
    const bz::study::ZoneState state{
        1, 0, handle, reader.QLXDateCount(handle), reader.QLXZoneCount(handle), 0};
    if (handle < 1 || state.DateCount < 1 || starts < 1 || starts > INT32_MAX) {
        std::fprintf(stderr, "date_scan: the zone set did not open (%d), or no day starts given\n",
                     handle);
        return 1;
    }
    std::vector<double> day_starts(static_cast<std::size_t>(starts));
    for (long s = 0; s < starts; ++s) {
        day_starts[static_cast<std::size_t>(s)] =
            reader.QLXDate(handle, static_cast<std::int32_t>(s % state.DateCount));
    }
    char empty_text[1] = {'\0'};
    bz::host::StudyInterface sc;
    bz::host::FillStudyInterface(sc, empty_text, nullptr, nullptr, 0);
    sc.DrawingExists = DrawingExists;
    sc.AddDrawing = AddDrawing;
    sc.BarDateTimes = {
        day_starts.data(), static_cast<std::int32_t>(starts), nullptr, nullptr, 0, 0.0};
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t bar = 0; bar < starts; ++bar) {
        sc.BarIndex = bar;
        bz::study::DrawDayZones(sc, reader, state, {255, 0.0f});
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    reader.QLXDel(handle);
    std::printf("day starts: %ld x %d dates (%llu zones drawn) in %.3f s: %.3f\n", starts,
                state.DateCount, static_cast<unsigned long long>(drawings), took.count(),
                took.count());
    return 0;
}
