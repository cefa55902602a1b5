// Requests to end a contract run before its cases are done: Ctrl-C, and the tool being ended
// (natively SIGINT, SIGTERM and SIGHUP; on Windows the console's control events). Once caught, a
// request is only noted: the run ends the case running, removes what it made, writes its report
// and then ends as the request asked.
#pragma once

#include <string>

namespace bz::check {

// From here on requests are noted instead of ending the process at once.
void CatchEndRequests();
bool EndRequested();
// "SIGINT", "Ctrl-C", ...; empty while none came.
std::string EndRequestName();
// Ends the process as the request would have: natively by the same signal, on Windows with the
// exit code of an interrupted program.
[[noreturn]] void EndAsRequested();

#if defined(_WIN32)
// Signalled when a request comes, for waits that must end then (a Windows event handle).
void* EndRequestEvent();
#endif

}  // namespace bz::check
