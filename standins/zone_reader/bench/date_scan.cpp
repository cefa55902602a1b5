// The scan a study must make at every bar that starts a day: every reader date of the open zone
// set read through the library's entry point and reduced to its day, as the study reduces it. The
// chart host's whole-process figure at 10,000,000 bars is printed less this
// (scripts/lib/host-bench).
//
//     date_scan LIBRARY LOGIN DAY_STARTS
//
// Opens LOGIN through the reader library at LIBRARY and times DAY_STARTS scans of its dates on
// their own (the login and the open outside the timing); the last word printed is the seconds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "standins/zone_reader/reader_library.h"
#include "study/day_numbers.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: date_scan LIBRARY LOGIN DAY_STARTS\n");
        return 2;
    }
    bz::zone_reader::ReaderLibrary reader;
    std::string error;
    if (!bz::zone_reader::LoadReaderLibrary(argv[1], reader, error)) {
        std::fprintf(stderr, "date_scan: %s\n", error.c_str());
        return 1;
    }
    const std::int32_t handle = reader.new_slash(argv[2]);
    const long starts = std::strtol(argv[3], nullptr, 10);
    if (handle < 1 || starts < 1) {
        std::fprintf(stderr, "date_scan: the zone set did not open (%d), or no day starts given\n",
                     handle);
        return 1;
    }
    const std::int32_t dates = reader.date_count(handle);
    const std::int32_t first_day = bz::study::BarDay(reader.date(handle, 0));
    std::uint64_t matched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long s = 0; s < starts; ++s) {
        const auto day = static_cast<std::int32_t>(first_day + s % (dates > 0 ? dates : 1));
        const bz::study::ReaderDateWindow window = bz::study::ReaderDateWindowOf(day);
        for (std::int32_t i = 0; i < dates; ++i) {
            const double date = reader.date(handle, i);
            if (window.Excludes(date) || bz::study::ReaderDateDay(date) != day) continue;
            ++matched;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    reader.del(handle);
    std::printf("date scan: %ld day starts x %d dates (%llu matched) in %.3f s: %.3f\n", starts,
                dates, static_cast<unsigned long long>(matched), took.count(), took.count());
    return 0;
}
