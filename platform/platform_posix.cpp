// POSIX stand-in for the Windows calls, so that the same study code runs natively.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace bz::platform {
namespace {

// A path that starts with a backslash is drive-rooted on Windows. Here the drive's root is
// BRACKMOOR_DRIVE_ROOT when it is set (so tests and the native host can give each run its own
// "drive"), else "/".
std::string PosixPath(const char* path) {
    std::string result;
    if (path[0] == '\\') {
        const char* root = std::getenv("BRACKMOOR_DRIVE_ROOT");
        result = root != nullptr ? root : "";
    }
    for (const char* c = path; *c != '\0'; ++c) result += *c == '\\' ? '/' : *c;
    return result;
}

ModuleHandle Load(const char* path) {
    return dlopen(PosixPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

EntryPoint Find(ModuleHandle module, const char* name) {
    return reinterpret_cast<EntryPoint>(dlsym(module, name));
}

// Any non-null value serves: the C heap is the process heap here.
int process_heap_tag;
HeapHandle Heap() { return &process_heap_tag; }

void* Allocate(HeapHandle, std::uint32_t flags, std::size_t bytes) {
    return (flags & kHeapZeroMemory) != 0 ? std::calloc(1, bytes == 0 ? 1 : bytes)
                                          : std::malloc(bytes == 0 ? 1 : bytes);
}

bool Release(HeapHandle, std::uint32_t, void* block) {
    std::free(block);
    return true;
}

constexpr Calls kPosix{Load, Find, Heap, Allocate, Release};

}  // namespace

const Calls& SystemCalls() { return kPosix; }

}  // namespace bz::platform
