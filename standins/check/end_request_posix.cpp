/*
 * Keeps the number of the latest SIGINT, SIGTERM or SIGHUP in one flag, which the run can poll
 * between steps, and at the end kills the process by that same signal.
 */
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "standins/check/end_request.h"

namespace bz::check {
namespace {

volatile std::sig_atomic_t requested = 0;

void NoteRequest(int signal) { requested = signal; }

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void CatchEndRequests() {
    struct sigaction action {};
    action.sa_handler = NoteRequest;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

bool EndRequested() { return requested != 0; }

std::string EndRequestName() {
    if (requested == 0) return "";
    const char* name = sigabbrev_np(requested);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(requested);
}

void EndAsRequested() {
    const int signal = requested != 0 ? requested : SIGTERM;
    // The default action must be back first: with NoteRequest still installed, raise would store
    // the number and return.
    std::signal(signal, SIG_DFL);
    raise(signal);
    // Reached if the signal did not end the process; SIGINT, number 2, gives 130.
    _exit(128 + signal);
}

}  // namespace bz::check
