// One run of the chart host: every input read and checked before anything is run or written, the
// study run on every chart, the outputs staged and put in place together, one line that sums up.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "standins/chart_host/inputs/options.h"
#include "standins/common/program_shell.h"

namespace bz::chart_host {

inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = standins::kExitFailure;  // no output was replaced

// Runs the host on `options` as ParseOptions read them. `program` is this program as it was
// started (argv[0]): the advice for an instance that drew no zones names the brackmoor_check
// beside it. The summary goes to `out`; to `err` the one line of a failure, or after the summary
// a line for each instance that drew no zones. Returns kExitWritten or kExitFailed.
int RunChartHost(Options options, const std::string& program, std::ostream& out, std::ostream& err);

// The same for a program that ends as soon as it returns: on success what the run holds (its
// charts, their bars and drawings: memory only, the run's files closed and its threads joined) goes
// to `kept` unfreed, for the system to take back at the end; a failure frees everything and
// removes the temporaries before it returns, as above.
int RunChartHost(Options options, const std::string& program, std::ostream& out, std::ostream& err,
                 std::shared_ptr<void>& kept);

}  // namespace bz::chart_host
