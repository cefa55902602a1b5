/*
 * Starts the program with CreateProcessW, waits for it, and reads its exit code as either an
 * ordinary end or a crash. The two halves work together: a case's process installs a filter that
 * ends it with the exception code as its exit code, and the parent recognises such a code by its
 * top bits and puts it into words.
 */
#include <windows.h>

#include <cstdio>

#include "standins/check/child_process.h"
#include "standins/common/command_line.h"
#include "standins/common/system_path.h"

namespace bz::check {

namespace {

// Runs inside the crashed process. Ending it here passes the exception code on as the exit code;
// the return value matters only if the process were still running.
LONG WINAPI EndProcess(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Exception codes have their two top bits set (severity "error").
bool IsExceptionCode(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

}  // namespace

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment) {
    ChildEnd end;
    // Program and arguments travel as one command line, so each is quoted on its own before they
    // are joined.
    std::string command = standins::CommandLineArgument(program);
    for (const std::string& arg : args) command += ' ' + standins::CommandLineArgument(arg);
    // The child inherits this process's environment, so the variables are set here for the start
    // and removed again right after it.
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableW(standins::WideText(name).c_str(),
                                standins::WideText(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, so it gets a buffer of its own.
    std::wstring wide_command = standins::WideText(command);
    const BOOL started = CreateProcessW(standins::FilePath(program).c_str(), wide_command.data(),
                                        nullptr, nullptr, FALSE, 0, nullptr,
                                        standins::FilePath(directory).c_str(), &startup, &process);
    // Read before the next system calls, which may replace the error code.
    const DWORD start_error = GetLastError();
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableW(standins::WideText(name).c_str(), nullptr);
    if (!started) {
        end.error = program + ": cannot be started (error " + std::to_string(start_error) + ")";
        return end;
    }
    end.started = true;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // 0xC0000005 counts as a crash; an exit code such as 1 does not have the top bits and stays an
    // ordinary end.
    end.crashed = IsExceptionCode(code);
    end.code = code;
    return end;
}

std::string OwnProgramPath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4 - 1);
    return standins::Utf8Text(path);
}

void EndOnUnhandledException() {
    // Without these modes a crash could stop at a system dialog while the parent waits.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndProcess);
}

std::string CrashText(std::uint32_t code) {
    char hex[16];
    // Eight digits with leading zeros, so an access violation reads 0xC0000005.
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    std::string text = std::string("exception ") + hex;
    switch (code) {
        case 0xC0000005u:
            return text + " (access violation)";
        case 0xC000001Du:
            return text + " (illegal instruction)";
        case 0xC00000FDu:
            return text + " (stack overflow)";
        case 0xC0000094u:
            return text + " (integer division by zero)";
        case 0xC0000409u:
            return text + " (stack buffer overrun)";
        default:
            return text;
    }
}

}  // namespace bz::check
