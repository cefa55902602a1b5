/*
 * Turns a verdict into one JSON object and back, so that it can pass between processes as text.
 * VerdictText takes the outcome's word from OutcomeName, and ParseVerdict compares against the
 * same words, so a word changed in one has to change in the other. The keys are shared between the
 * two in the same way.
 */
#include "standins/check/verdict.h"

#include <nlohmann/json.hpp>

namespace bz::check {

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kPassed:
            return "passed";
        case Outcome::kFailed:
            return "failed";
        case Outcome::kCrashed:
            return "crashed";
        case Outcome::kSkipped:
            return "skipped";
    }
    return "?";
}

Verdict Passed() { return Verdict{}; }

Verdict Failed(std::string expected, std::string seen) {
    return Verdict{Outcome::kFailed, std::move(expected), std::move(seen), "", 0};
}

Verdict Skipped(std::string why) { return Verdict{Outcome::kSkipped, "", "", std::move(why), 0}; }

// The strings have to be valid UTF-8, as dump throws on other bytes.
std::string VerdictText(const Verdict& verdict) {
    return nlohmann::json{{"verdict", OutcomeName(verdict.outcome)},
                          {"expected", verdict.expected},
                          {"seen", verdict.seen},
                          {"why", verdict.why},
                          {"code", verdict.code}}
        .dump();
}

std::optional<Verdict> ParseVerdict(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is no object: an empty or
    // half-written result ends as nullopt on the next line.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("verdict")) return std::nullopt;
    Verdict verdict;
    const std::string name = json.value("verdict", "");
    if (name == "passed")
        verdict.outcome = Outcome::kPassed;
    else if (name == "failed")
        verdict.outcome = Outcome::kFailed;
    else if (name == "crashed")
        verdict.outcome = Outcome::kCrashed;
    else if (name == "skipped")
        verdict.outcome = Outcome::kSkipped;
    else
        return std::nullopt;
    verdict.expected = json.value("expected", "");
    verdict.seen = json.value("seen", "");
    verdict.why = json.value("why", "");
    // The unsigned default makes the read unsigned as well, so a code such as 0xC0000005
    // (3221225477), too large for a 32-bit int, comes back whole.
    verdict.code = json.value("code", 0u);
    return verdict;
}

}  // namespace bz::check
