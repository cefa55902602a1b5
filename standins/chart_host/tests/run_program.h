// Runs a program as a user would, for the tests that check whole runs: its own current
// directory, standard input from a file, standard output and error captured.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bz::chart_host::testing {

struct ProgramRun {
    int exit_code = -1;
    std::string out, err;
};

struct ProgramCall {
    std::string program;  // a path as CMake gives it (Linux); reached through Z: under Wine
    std::vector<std::string> args;
    std::string directory;  // the current directory, in this build's form ("M:\\x" under Wine)
    std::string input;      // a file for standard input; empty: none
    // Set for the program only (natively: the drive stand-in BRACKMOOR_DRIVE_ROOT).
    std::vector<std::pair<std::string, std::string>> environment;
};

ProgramRun RunProgram(const ProgramCall& call);

}  // namespace bz::chart_host::testing
