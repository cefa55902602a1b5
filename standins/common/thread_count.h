// How many threads a pass over a stand-in's data takes: one for each grain of its work, and no
// more than the processors the program may run on. The grains are measured on the benchmarks'
// charts: a thread less than a grain's work costs more to start and to wait for than it saves.
#pragma once

#include <cstddef>

namespace bz::standins {

// Rows of a text file read and checked: the bars file and the zone file.
inline constexpr std::size_t kTextBytesPerThread = std::size_t{2} << 20;
// Passes of the chart page over a chart's bars.
inline constexpr std::size_t kPageBarsPerThread = 100000;

// The processors this program may run on (those its affinity allows, where the system says),
// at least one.
int UsableProcessors();

// The threads a pass over `work` units should use when `sharers` such passes run side by side:
// one for each `grain` units, at least one and at most the usable processors' share of each.
int ThreadsFor(std::size_t work, std::size_t grain, int sharers = 1);

// The parts a pass on `threads` threads cuts its work into: several for each thread, which take
// them in turn, so that a thread the system leaves waiting holds up one part, not its whole
// share; one part for one thread.
std::size_t PartsFor(int threads);

}  // namespace bz::standins
