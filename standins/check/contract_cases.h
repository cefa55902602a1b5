// The contract cases: each checks one part of the host's contract with a study library, from the
// host's side, and runs in a process of its own.
#pragma once

#include <string>
#include <vector>

#include "standins/check/case_host.h"
#include "standins/check/verdict.h"

namespace bz::check {

struct ContractCase {
    const char* name;  // kebab-case
    const char* description;
    Verdict (*run)(CaseHost& host);
};

const std::vector<ContractCase>& ContractCases();
const ContractCase* FindCase(const std::string& name);

// Rules of the contract that no case can check from the host's side, each with why.
const std::vector<const char*>& UncheckedRules();

}  // namespace bz::check
