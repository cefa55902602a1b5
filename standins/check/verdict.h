// The outcome of one contract case, as the case's own process reports it and the run prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bz::check {

enum class Outcome { kPassed, kFailed, kCrashed, kSkipped };

struct Verdict {
    Outcome outcome = Outcome::kPassed;
    std::string expected, seen;  // failed: what the host's contract asks, what the study did
    std::string why;             // skipped: why; crashed: how
    std::uint32_t code = 0;      // crashed: the exception code (natively: the signal)
};

const char* OutcomeName(Outcome outcome);

Verdict Passed();
Verdict Failed(std::string expected, std::string seen);
Verdict Skipped(std::string why);

// A verdict as the case's process writes it to its result file, and read back.
std::string VerdictText(const Verdict& verdict);
std::optional<Verdict> ParseVerdict(const std::string& text);

}  // namespace bz::check
