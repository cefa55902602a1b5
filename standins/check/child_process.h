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
    std::uint32_t code = 0;  // crashed: the exception code (natively: the signal); else the exit code
    std::string error;       // not started: why
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `program` with `args` in `directory`, with `environment` added, and waits for it.
ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment);

// The running program's own file, as this build's calls want it.
std::string OwnProgramPath();

// In a case's own process: an exception that nothing handles ends the process at once with its
// code as the exit code (no dialog, no debugger), so that the parent can tell it.
void EndOnUnhandledException();

// How a crash code reads: "exception 0xC0000005 (access violation)" or "signal 11 (SIGSEGV)".
std::string CrashText(std::uint32_t code);

}  // namespace bz::check
