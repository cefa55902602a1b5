/*
 * Builds a large zone file whose contents are the same on each run and measures how long opening
 * it takes against merely reading it. PairedOpenOverRead goes through rounds of read, touch, open,
 * touch, open on one thread, divides both open times by the read time of the same round, and
 * reduces each series to its median. The opens come in as callbacks whose results are dropped
 * here, so the caller has to notice a failed open itself.
 */
#include "standins/zone_reader/bench/open_over_read.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "standins/zone_reader/file_access.h"

namespace bz::zone_reader {

std::size_t WriteLargeZoneFile(const std::string& path) {
    std::string text = "date";
    for (int z = 1; z <= kLargeFileZones; ++z) {
        text += ",top" + std::to_string(z) + ",bottom" + std::to_string(z);
    }
    text += '\n';
    const char* fractions[] = {"", ".25", ".5", ".75", ".1", ".05"};
    for (int i = 0; i < kLargeFileDates; ++i) {
        text += std::to_string(36528 + i);  // from 2000-01-03 onwards, as day numbers
        for (int z = 0; z < 2 * kLargeFileZones; ++z) {
            // Unsigned arithmetic wraps, so the scattered values repeat exactly on each run. For i
            // = 0, z = 1, mixed is 40503: 40503 >> 8 is 158 and 40503 % 6 is 3, which writes
            // "1158.75". Whole parts stay within 1000 to 4999.
            const unsigned mixed = static_cast<unsigned>(i) * 2654435761u + z * 40503u;
            text += ',' + std::to_string(1000 + (mixed >> 8) % 4000) + fractions[mixed % 6];
        }
        text += '\n';
    }
    std::ofstream(path, std::ios::binary) << text;
    return text.size();
}

std::size_t ReadAndFindLineEnds(const std::string& path) {
    const auto stamp = StampOf(path);
    const auto bytes = ReadFileBytes(path, stamp->size);
    const std::string_view view = bytes->view();
    std::size_t lines = 0;
    // memchr returns null once no line end is left, which stops the loop; text after the last '\n'
    // is not counted.
    for (const char* p = view.data();
         const void* end = std::memchr(p, '\n', view.data() + view.size() - p);
         p = static_cast<const char*>(end) + 1) {
        ++lines;
    }
    return lines;
}

void TouchFile(const std::string& path) {
    namespace fs = std::filesystem;
    // Steps on from the file's own time instead of taking the clock's, so two touches in quick
    // succession still give different times.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
}

OpenOverRead PairedOpenOverRead(const std::string& path, const std::function<bool()>& open,
                                const std::function<bool()>& open_on_one_thread) {
    const auto seconds = [](const auto& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> threads, one_thread, read_ms, threads_ms, one_thread_ms;
    // volatile makes the count an observable result, so the timed read cannot be optimised away.
    volatile std::size_t lines = 0;
    for (int round = 0; round < kPairedRounds; ++round) {
        read_ms.push_back(seconds([&] { lines = ReadAndFindLineEnds(path); }) * 1e3);
        TouchFile(path);
        threads_ms.push_back(seconds(open) * 1e3);
        TouchFile(path);
        one_thread_ms.push_back(seconds(open_on_one_thread) * 1e3);
        threads.push_back(threads_ms.back() / read_ms.back());
        one_thread.push_back(one_thread_ms.back() / read_ms.back());
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        // With 41 rounds this is index 20, with 20 values on either side. Sorting in place loses
        // the round order, so the ratios have to be formed before this runs.
        return values[values.size() / 2];
    };
    return {median(threads), median(one_thread), median(read_ms), median(threads_ms),
            median(one_thread_ms)};
}

}  // namespace bz::zone_reader
