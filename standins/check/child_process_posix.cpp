/*
 * Starts the program as a child with fork and execv, waits for it, and turns its wait status into
 * a ChildEnd that tells a signal from an exit code.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "standins/check/child_process.h"

namespace bz::check {

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment) {
    ChildEnd end;
    // The pointers refer to the strings of program and args, which outlive the call; execv needs
    // the null at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The child must leave through _exit: a plain return would run the parent's code a second
        // time. A failed chdir or execv therefore reaches the parent as an ordinary exit code 127.
        if (chdir(directory.c_str()) != 0) _exit(127);
        // Set after the fork, so the parent's own environment stays as it was.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (child < 0) {
        end.error = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        end.error = std::string("lost the case's process: ") + std::strerror(errno);
        return end;
    }
    end.started = true;
    // A child ended by signal 11 gives crashed with code 11; one that returns 3 gives code 3 and
    // no crash.
    end.crashed = WIFSIGNALED(status);
    end.code = end.crashed ? static_cast<std::uint32_t>(WTERMSIG(status))
                           : static_cast<std::uint32_t>(WEXITSTATUS(status));
    return end;
}

std::string OwnProgramPath() {
    char path[4096] = {};
    // readlink writes no terminator, so the text is built from the returned length; a failure
    // gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A signal that nothing handles ends the process by itself; the sanitizers are told to leave
// them alone in a case's process (see the environment the contract run gives it).
void EndOnUnhandledException() {}

std::string CrashText(std::uint32_t code) {
    // Null for a number without a name, which then reads as the bare number.
    const char* name = sigabbrev_np(static_cast<int>(code));
    return "signal " + std::to_string(code) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : "");
}

}  // namespace bz::check
