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
        case Outcome::kTimedOut:
            return "timed out";
        case Outcome::kSkipped:
            return "skipped";
        case Outcome::kNotRun:
            return "not run";
    }
    return "?";
}

Verdict Passed() { return Verdict{}; }

Verdict Failed(std::string expected, std::string seen) {
    Verdict verdict;
    verdict.outcome = Outcome::kFailed;
    verdict.expected = std::move(expected);
    verdict.seen = std::move(seen);
    return verdict;
}

Verdict Skipped(std::string why) {
    Verdict verdict;
    verdict.outcome = Outcome::kSkipped;
    verdict.why = std::move(why);
    return verdict;
}

std::string VerdictText(const Verdict& verdict) {
    return nlohmann::json{{"verdict", OutcomeName(verdict.outcome)},
                          {"expected", verdict.expected},
                          {"seen", verdict.seen},
                          {"given", verdict.given},
                          {"why", verdict.why},
                          {"code", verdict.code},
                          {"study_unusable", verdict.study_unusable}}
        .dump();
}

std::optional<Verdict> ParseVerdict(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("verdict")) return std::nullopt;
    Verdict verdict;
    const std::string name = json.value("verdict", "");
    // A case's process reports only what it can know of itself.
    if (name == "passed")
        verdict.outcome = Outcome::kPassed;
    else if (name == "failed")
        verdict.outcome = Outcome::kFailed;
    else if (name == "skipped")
        verdict.outcome = Outcome::kSkipped;
    else
        return std::nullopt;
    verdict.expected = json.value("expected", "");
    verdict.seen = json.value("seen", "");
    verdict.given = json.value("given", "");
    verdict.why = json.value("why", "");
    verdict.code = json.value("code", 0u);
    verdict.study_unusable = json.value("study_unusable", false);
    return verdict;
}

}  // namespace bz::check
