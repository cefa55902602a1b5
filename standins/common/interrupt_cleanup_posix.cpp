#include <unistd.h>

#include <csignal>

#include "standins/common/interrupt_cleanup.h"

namespace bz::standins {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveFile(const char* path) { unlink(path); }

void OnInterrupt(int signal_number) {
    ForEachRegisteredTemporary(&RemoveFile);
    // Ends as the signal would have, so that the caller sees how the process ended.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    raise(signal_number);
}

}  // namespace

void RemoveTemporariesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kInterrupts) sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : kInterrupts) {
        struct sigaction previous {};
        // An interrupt the caller chose to ignore (nohup) stays ignored.
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal_number, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace bz::standins
