// Tests whose programs run on a drive letter of their own need that letter mapped before they
// start; a missing mapping is said as such, not seen later as a program that could not start.
#pragma once

#include <string>

namespace bz::standins::testing {

// Empty when drive `letter` reaches `folder` (a Linux path); otherwise what is wrong, naming the
// letter, the folder and the fixture that maps it. Natively a drive is a folder: always empty.
std::string DriveMappingProblem(char letter, const std::string& folder);

}  // namespace bz::standins::testing
