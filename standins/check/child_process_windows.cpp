#include <windows.h>

#include <cmath>
#include <cstdio>

#include "standins/check/child_process.h"
#include "standins/check/end_request.h"
#include "standins/common/command_line.h"
#include "standins/common/system_path.h"

namespace bz::check {

namespace {

LONG WINAPI EndProcess(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Exception codes have their two top bits set (severity "error").
bool IsExceptionCode(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

// The job that every case's process runs in: it ends them all when this process ends, however it
// ends (its last handle closes with it). This process joins it too when it can, so that a case's
// process is in it from its first instruction; the watcher of the drive breaks away from it.
struct CaseJob {
    HANDLE job = nullptr;
    bool joined = false;
};

CaseJob& TheCaseJob() {
    static CaseJob made = [] {
        CaseJob job;
        job.job = CreateJobObjectA(nullptr, nullptr);
        if (job.job == nullptr) return job;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(job.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        job.joined = AssignProcessToJobObject(job.job, GetCurrentProcess()) != 0;
        return job;
    }();
    return made;
}

DWORD Milliseconds(double seconds) {
    const double milliseconds = std::ceil(seconds * 1000.0);
    return milliseconds >= double{INFINITE - 1}
               ? INFINITE - 1
               : static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0);
}

}  // namespace

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory, const Environment& environment,
                  double limit_seconds) {
    ChildEnd end;
    std::string command = standins::CommandLineArgument(program);
    for (const std::string& arg : args) command += ' ' + standins::CommandLineArgument(arg);
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableW(standins::WideText(name).c_str(),
                                standins::WideText(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console group of its own: a Ctrl-C reaches this program, which ends the case. Outside the
    // job from the start, it waits in its first instruction until it is in it.
    const CaseJob& job = TheCaseJob();
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | (job.joined ? 0 : CREATE_SUSPENDED);
    std::wstring wide_command = standins::WideText(command);
    const BOOL started = CreateProcessW(standins::FilePath(program).c_str(), wide_command.data(),
                                        nullptr, nullptr, FALSE, flags, nullptr,
                                        standins::FilePath(directory).c_str(), &startup, &process);
    const DWORD start_error = GetLastError();
    for (const auto& [name, value] : environment)
        SetEnvironmentVariableW(standins::WideText(name).c_str(), nullptr);
    if (!started) {
        end.error = program + ": cannot be started (error " + std::to_string(start_error) + ")";
        return end;
    }
    if (!job.joined) {
        if (job.job != nullptr) AssignProcessToJobObject(job.job, process.hProcess);
        ResumeThread(process.hThread);
    }
    end.started = true;
    HANDLE waits[2] = {process.hProcess, EndRequestEvent()};
    const DWORD waited = WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE,
                                                Milliseconds(limit_seconds));
    if (waited != WAIT_OBJECT_0) {
        (waited == WAIT_TIMEOUT ? end.timed_out : end.ended) = true;
        TerminateProcess(process.hProcess, 1);
        // Its files (the study, the reader) are free once it has gone.
        WaitForSingleObject(process.hProcess, 10000);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (end.timed_out || end.ended) return end;
    end.crashed = IsExceptionCode(code);
    end.code = code;
    return end;
}

void EndChildrenWithThisProcess() { TheCaseJob(); }

std::string OwnProgramPath() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4 - 1);
    return standins::Utf8Text(path);
}

void EndOnUnhandledException() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndProcess);
}

std::string CrashText(std::uint32_t code) {
    char hex[16];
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
