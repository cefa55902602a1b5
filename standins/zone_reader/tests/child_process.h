// Programs started side by side, for the tests that need two processes at once: each runs with
// standard input from a file and its output and errors kept, and is waited for separately.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bz::zone_reader::testing {

class ChildProcess {
  public:
    // Starts `program` (a path as CMake gives it; reached through Z: under Wine) with `args`,
    // standard input from the file `input`. Returns at once.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& input);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for the program to end; its exit code, or -1 when it could not be started.
    int Wait();
    // What it printed, once it has ended.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

  private:
    struct Running;
    std::unique_ptr<Running> running_;
    std::string out_path_, err_path_, out_, err_;
    int exit_code_ = -1;
    bool waited_ = false;
};

}  // namespace bz::zone_reader::testing
