// Temporaries removed when the process is interrupted, so that Ctrl-C or a termination leaves
// none behind (a kill that gives no chance, kill -9, leaves them to the next run's sweep).
#pragma once

#include <string>

namespace bz::standins {

// Installs the handlers, once per process: natively SIGINT, SIGTERM, SIGHUP and SIGQUIT remove
// every registered temporary and then end the process as the signal would have; SIGXFSZ is
// ignored, so that a write past the file-size limit fails (EFBIG) and is reported like any other
// failed write. On Windows a console control handler (Ctrl-C, Ctrl-Break, the console closed)
// removes them.
void RemoveTemporariesOnInterrupt();

// A temporary to remove on an interrupt: its slot, or -1 when none is free (or the path is longer
// than a slot holds), which leaves that one to the sweep.
int RegisterTemporary(const std::string& path);
void UnregisterTemporary(int slot);

// Calls `remove` with each registered path; safe in a signal handler.
void ForEachRegisteredTemporary(void (*remove)(const char* path));

}  // namespace bz::standins
