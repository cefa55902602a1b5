#include <windows.h>

#include "standins/common/interrupt_cleanup.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

// The temporaries are opened with FILE_SHARE_DELETE, so that this removes them while they are
// still being written: they go when their writer's handle closes, as the process ends.
void RemoveFile(const char* path) { DeleteFileW(FilePath(path).c_str()); }

BOOL WINAPI OnConsoleEvent(DWORD) {
    ForEachRegisteredTemporary(&RemoveFile);
    return FALSE;  // the default handler then ends the process
}

}  // namespace

void RemoveTemporariesOnInterrupt() { SetConsoleCtrlHandler(&OnConsoleEvent, TRUE); }

}  // namespace bz::standins
