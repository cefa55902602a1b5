// Programs run as a user would, for the tests that check whole runs or need two processes at
// once: a current directory, standard input from a file, standard output and error captured.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bz::standins::testing {

struct ProgramRun {
    int exit_code = -1;  // -1 when the program could not be started or did not exit
    std::string out, err;
};

struct ProgramCall {
    std::string program;  // a path as CMake gives it (Linux); reached through Z: under Wine
    std::vector<std::string> args;
    std::string directory;  // the current directory, in this build's form ("M:\\x" under Wine);
                            // empty: this process's
    std::string input;      // a file for standard input; empty: none
    // Set for the program only (natively: the drive stand-in BRACKMOOR_DRIVE_ROOT).
    std::vector<std::pair<std::string, std::string>> environment;
};

// A program started at once and waited for separately.
class ChildProcess {
  public:
    explicit ChildProcess(const ProgramCall& call);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the program to end and returns its exit code, output and errors.
    const ProgramRun& Wait();
    // What it printed, once it has ended.
    const std::string& out() const { return run_.out; }
    const std::string& err() const { return run_.err; }

  private:
    struct Running;
    std::unique_ptr<Running> running_;
    std::string out_path_, err_path_;
    ProgramRun run_;
    bool waited_ = false;
};

// Starts the program and waits for it.
ProgramRun RunProgram(const ProgramCall& call);

}  // namespace bz::standins::testing
