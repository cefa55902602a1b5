// Runs this program again as a case's own process, and tells a crash from an ordinary end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bz::check {

struct ChildEnd {
    bool started = false;
    bool crashed = false;
    bool timed_out = false;  // still running at the time limit, and ended
    bool ended = false;      // ended because the run was asked to end (end_request.h)
    std::uint32_t code =
        0;              // crashed: the exception code (natively: the signal); else the exit code
    std::string error;  // not started: why
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args` in `directory`, with `environment` added, and waits for it at most
// `limit_seconds`. A process still running then, or when the run is asked to end, is ended. It
// never outlives this process: it is ended with it, however this process ends.
ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment,
                  double limit_seconds);

// From here on every process that this one starts ends with it (on Windows: a job that this
// process joins); processes that must outlive it say so where they are started.
void EndChildrenWithThisProcess();

// The running program's own file, as this build's calls want it.
std::string OwnProgramPath();

// In a case's own process: an exception that nothing handles ends the process at once with its
// code as the exit code (no dialog, no debugger), so that the parent can tell it.
void EndOnUnhandledException();

// How a crash code reads: "exception 0xC0000005 (access violation)" or "signal 11 (SIGSEGV)".
std::string CrashText(std::uint32_t code);

}  // namespace bz::check
