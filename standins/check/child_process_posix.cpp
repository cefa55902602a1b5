#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "standins/check/child_process.h"
#include "standins/check/end_request.h"

namespace bz::check {
namespace {

// Ends the child and collects it.
void EndChild(pid_t child, int& status) {
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment,
                  double limit_seconds) {
    ChildEnd end;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A group of its own: a Ctrl-C at the terminal reaches this program, which ends the case.
        // And the case ends with this program, however it ends.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (child < 0) {
        end.error = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    end.started = true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit_seconds));
    int status = 0;
    // Polled, so that the limit and a request to end are seen; the pause grows to 10 ms, which a
    // case's process start outlasts.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) {
            end.started = false;
            end.error = std::string("lost the case's process: ") + std::strerror(errno);
            return end;
        }
        if (EndRequested()) {
            end.ended = true;
            EndChild(child, status);
            return end;
        }
        if (Clock::now() >= deadline) {
            end.timed_out = true;
            EndChild(child, status);
            return end;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    end.crashed = WIFSIGNALED(status);
    end.code = end.crashed ? static_cast<std::uint32_t>(WTERMSIG(status))
                           : static_cast<std::uint32_t>(WEXITSTATUS(status));
    return end;
}

// Each case's process is told at its start to end with this one.
void EndChildrenWithThisProcess() {}

std::string OwnProgramPath() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A signal that nothing handles ends the process by itself; the sanitizers are told to leave
// them alone in a case's process (see the environment the contract run gives it).
void EndOnUnhandledException() {}

std::string CrashText(std::uint32_t code) {
    const char* name = sigabbrev_np(static_cast<int>(code));
    return "signal " + std::to_string(code) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : "");
}

}  // namespace bz::check
