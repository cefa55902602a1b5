/*
 * Starts a program with its standard streams on files and collects the result when it ends. The
 * constructor picks two capture files in the temporary folder and launches the program; Wait
 * blocks until it is done, reads both files into the stored run and deletes them. Using files
 * rather than pipes means that a program with much output never stalls on a parent that is not
 * reading. The destructor waits too, so neither the process nor its files outlive the object.
 */
#include "standins/common/testing/child_process.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/common/command_line.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace bz::standins::testing {
namespace {

// What a program printed, with Windows' text-mode line ends read as plain ones.
std::string ReadAll(const std::string& path) {
    std::ifstream file(FilePath(path), std::ios::binary);
    std::ostringstream stream;
    stream << file.rdbuf();
    std::string text = stream.str();
#if defined(_WIN32)
    // Only the '\r' goes, and the search resumes at the '\n' that moved into its place: "a\r\nb"
    // becomes "a\nb", while a lone '\r' stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
#endif
    return text;
}

std::string CapturePath(const char* stream) {
    // Counts across all objects of this process, atomically since tests may start programs from
    // several threads. With the process id it keeps names apart: process 4711 first makes
    // "brk_child_4711_0_out", then "brk_child_4711_1_err".
    static std::atomic<int> runs{0};
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    return PathText(
        std::filesystem::temp_directory_path() /
        ("brk_child_" + std::to_string(process) + "_" + std::to_string(runs++) + "_" + stream));
}

#if defined(_WIN32)
HANDLE Inheritable(const std::string& path, bool write) {
    // The TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return CreateFileW(FilePath(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

#if defined(_WIN32)
struct ChildProcess::Running {
    PROCESS_INFORMATION process{};
    bool started = false;
    std::string start_error;  // why it did not start, for the run's errors
};
#else
struct ChildProcess::Running {
    pid_t pid = -1;
};
#endif

ChildProcess::ChildProcess(const ProgramCall& call)
    : running_(std::make_unique<Running>()),
      out_path_(CapturePath("out")),
      err_path_(CapturePath("err")) {
#if defined(_WIN32)
    const std::string path = SystemPath(call.program);
    // The program comes first, as its own argument zero, and each part is quoted separately
    // because Windows passes a single command line.
    std::string command = standins::CommandLineArgument(path);
    for (const std::string& arg : call.args) {
        command += ' ';
        command += standins::CommandLineArgument(arg);
    }
    HANDLE out = Inheritable(out_path_, true), err = Inheritable(err_path_, true);
    HANDLE in = Inheritable(call.input.empty() ? "NUL" : SystemPath(call.input), false);
    // The child inherits this process's environment, as CreateProcessW gets no block of its own,
    // so the variables are set here for the start and removed right after it.
    for (const auto& [name, value] : call.environment)
        SetEnvironmentVariableW(WideText(name).c_str(), WideText(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::filesystem::path directory = FilePath(call.directory);
    // A named, writable string, because CreateProcessW may modify the command line it is given.
    std::wstring wide_command = WideText(command);
    running_->started =
        CreateProcessW(FilePath(path).c_str(), wide_command.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, call.directory.empty() ? nullptr : directory.c_str(), &startup,
                       &running_->process) != 0;
    if (!running_->started) {
        running_->start_error = "cannot start " + path +
                                (call.directory.empty() ? "" : " in " + call.directory) + ": " +
                                LastSystemErrorText() + "\n";
    }
    for (const auto& [name, value] : call.environment)
        SetEnvironmentVariableW(WideText(name).c_str(), nullptr);
    // The child has its own copies of these handles, so the parent's can go at once, whether or
    // not the start succeeded.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
#else
    running_->pid = fork();
    // The child never leaves this block: it becomes the program or ends by _exit, which runs no
    // destructors and does not flush the stdio buffers copied from the parent.
    if (running_->pid == 0) {
        const int in = open(call.input.empty() ? "/dev/null" : call.input.c_str(), O_RDONLY);
        const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        // Comes after the opens, so a relative input path is still resolved in the parent's
        // directory, but before execv, which looks up a relative program path in the new one.
        // Descriptor 2 is already the capture file, so the message ends up in the run's errors.
        if (!call.directory.empty() && chdir(call.directory.c_str()) != 0) {
            dprintf(2, "cannot start %s in %s: %s\n", call.program.c_str(), call.directory.c_str(),
                    std::strerror(errno));
            _exit(127);
        }
        for (const auto& [name, value] : call.environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(call.program.c_str()));
        for (const std::string& arg : call.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(call.program.c_str(), argv.data());
        // Reached only if execv failed, as it does not return otherwise. The parent sees this as a
        // normal exit with code 127.
        dprintf(2, "cannot start %s: %s\n", call.program.c_str(), std::strerror(errno));
        _exit(127);
    }
#endif
}

ChildProcess::~ChildProcess() { Wait(); }

const ProgramRun& ChildProcess::Wait() {
    // Later calls, the destructor's among them, get the stored run; the process is already reaped
    // and the files are gone.
    if (waited_) return run_;
    waited_ = true;
#if defined(_WIN32)
    if (running_->started) {
        WaitForSingleObject(running_->process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(running_->process.hProcess, &code);
        run_.exit_code = static_cast<int>(code);
        CloseHandle(running_->process.hProcess);
        CloseHandle(running_->process.hThread);
    }
#else
    int status = 0;
    // A program ended by a signal has no exit code, so the run keeps its initial -1.
    if (running_->pid > 0 && waitpid(running_->pid, &status, 0) == running_->pid &&
        WIFEXITED(status)) {
        run_.exit_code = WEXITSTATUS(status);
    }
#endif
    // Read only now that the program has ended, so that the output is complete.
    run_.out = ReadAll(out_path_);
    run_.err = ReadAll(err_path_);
#if defined(_WIN32)
    run_.err += running_->start_error;
#endif
    std::error_code ignored;
    std::filesystem::remove(FilePath(out_path_), ignored);
    std::filesystem::remove(FilePath(err_path_), ignored);
    return run_;
}

// The run is copied into the return value before the temporary ChildProcess, which owns it, is
// destroyed.
ProgramRun RunProgram(const ProgramCall& call) { return ChildProcess(call).Wait(); }

}  // namespace bz::standins::testing
