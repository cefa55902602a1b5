// The outcome of one contract case, as the case's own process reports it and the run prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bz::check {

// kTimedOut: the case's process was still running at the time limit and was ended. kNotRun: the
// run ended (asked to, or on a study that cannot be loaded) before the case ran.
enum class Outcome { kPassed, kFailed, kCrashed, kTimedOut, kSkipped, kNotRun };
inline constexpr int kOutcomeCount = 6;

struct Verdict {
    Outcome outcome = Outcome::kPassed;
    std::string expected, seen;  // failed: what the host's contract asks, what the study did
    std::string given;           // failed: the inputs and reader values the case set
    std::string why;             // skipped, not run: why; crashed: how; passed: a note
    std::uint32_t code = 0;      // crashed: the exception code (natively: the signal)
    // Failed: the study cannot be loaded as a host loads it, so that every case would fail the
    // same way; the run reports it once.
    bool study_unusable = false;
};

const char* OutcomeName(Outcome outcome);

Verdict Passed();
Verdict Failed(std::string expected, std::string seen);
Verdict Skipped(std::string why);

// A verdict as the case's process writes it to its result file, and read back.
std::string VerdictText(const Verdict& verdict);
std::optional<Verdict> ParseVerdict(const std::string& text);

}  // namespace bz::check
