// The zone file open's figure: a large regular zone file, the least an open must do with it (read
// its bytes and find its line ends), and opens of it after each change against that least, as the
// median of paired rounds. Shared by zone_reader_bench and the plain zone_open_cost, which
// scripts/bench also runs as the 32-bit program under Wine.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace bz::zone_reader {

inline constexpr int kLargeFileDates = 100'000;
inline constexpr int kLargeFileZones = 10;
inline constexpr int kPairedRounds = 41;

// Writes kLargeFileDates rows of kLargeFileZones zones to `path` (day numbers, prices with zero
// to two decimals in no order); returns the file's size.
std::size_t WriteLargeZoneFile(const std::string& path);

// Reads the file at `path` whole and counts its line ends.
std::size_t ReadAndFindLineEnds(const std::string& path);

// Gives the file at `path` a later modification time, so that the next open reads it again.
void TouchFile(const std::string& path);

// Each open against the bare read of `path`: the median over kPairedRounds rounds of the ratio
// of each open's time (the file changed before each) to the read's time in the same round, the
// open and the read timed in turn, since a shared machine's speed drifts between rounds but hardly
// within one.
struct OpenOverRead {
    double threads = 0, one_thread = 0;
    double read_ms = 0, threads_ms = 0, one_thread_ms = 0;  // each the median of its own times
};
OpenOverRead PairedOpenOverRead(const std::string& path, const std::function<bool()>& open,
                                const std::function<bool()>& open_on_one_thread);

}  // namespace bz::zone_reader
