#include <windows.h>

#include "standins/check/end_request.h"

namespace bz::check {
namespace {

HANDLE requested = nullptr;  // manual reset: stays signalled
HANDLE finished = nullptr;   // set by the run once it has removed what it made
volatile LONG request_type = -1;

BOOL WINAPI NoteRequest(DWORD type) {
    InterlockedExchange(&request_type, static_cast<LONG>(type));
    SetEvent(requested);
    // For a console being closed, a logoff or a shutdown the process ends as soon as this returns:
    // the run gets its time to remove the drive and write the report first.
    WaitForSingleObject(finished, 10000);
    return TRUE;
}

}  // namespace

void CatchEndRequests() {
    if (requested != nullptr) return;
    requested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    finished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(NoteRequest, TRUE);
}

bool EndRequested() {
    return requested != nullptr && WaitForSingleObject(requested, 0) == WAIT_OBJECT_0;
}

std::string EndRequestName() {
    if (!EndRequested()) return "";
    switch (request_type) {
        case CTRL_C_EVENT:
            return "Ctrl-C";
        case CTRL_BREAK_EVENT:
            return "Ctrl-Break";
        case CTRL_CLOSE_EVENT:
            return "the console closing";
        case CTRL_LOGOFF_EVENT:
            return "a logoff";
        case CTRL_SHUTDOWN_EVENT:
            return "a shutdown";
        default:
            return "control event " + std::to_string(request_type);
    }
}

void EndAsRequested() {
    if (finished != nullptr) SetEvent(finished);
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

void* EndRequestEvent() { return requested; }

}  // namespace bz::check
