/*
 * Forwards the study's platform calls to Windows itself through one constant table.
 */
#include <windows.h>

#include "platform/platform.h"

namespace bz::platform {
namespace {

ModuleHandle Load(const char* path) { return ::LoadLibraryA(path); }

EntryPoint Find(ModuleHandle module, const char* name) {
    return reinterpret_cast<EntryPoint>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

HeapHandle Heap() { return ::GetProcessHeap(); }

void* Allocate(HeapHandle heap, std::uint32_t flags, std::size_t bytes) {
    return ::HeapAlloc(heap, flags, bytes);
}

bool Release(HeapHandle heap, std::uint32_t flags, void* block) {
    // BOOL is an integer type, so the comparison makes it a bool.
    return ::HeapFree(heap, flags, block) != FALSE;
}

// Initialized by position: the order must match the fields of Calls.
constexpr Calls kWindows{Load, Find, Heap, Allocate, Release};

}  // namespace

const Calls& SystemCalls() { return kWindows; }

}  // namespace bz::platform
