// POSIX stand-in for the Windows calls, so that the same study code runs natively.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/native_drive.h"
#include "platform/platform.h"

namespace bz::platform {
namespace {

// A path that starts with a backslash is drive-rooted on Windows: here it goes below the native
// drive's root.
std::string PosixPath(const char* path) {
    std::string result = path[0] == '\\' ? NativeDriveRoot() : std::string();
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

std::string NativeDriveRoot() {
    const char* root = std::getenv("BRACKMOOR_DRIVE_ROOT");
    return root != nullptr ? root : "";
}

const Calls& SystemCalls() { return kPosix; }

}  // namespace bz::platform
