// The study's only road to the operating system: dynamic loading and the process heap.
// Each build installs the table of its own platform; tests install doubles that record calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bz::platform {

using ModuleHandle = void*;
using HeapHandle = void*;
using EntryPoint = void (*)();

// Flag of HeapAlloc: the block comes back filled with zeros.
inline constexpr std::uint32_t kHeapZeroMemory = 0x00000008;

// One entry per operating-system call, named after the Windows call it stands for.
struct Calls {
    ModuleHandle (*LoadLibraryA)(const char* path);
    EntryPoint (*GetProcAddress)(ModuleHandle module, const char* name);
    HeapHandle (*GetProcessHeap)();
    void* (*HeapAlloc)(HeapHandle heap, std::uint32_t flags, std::size_t bytes);
    bool (*HeapFree)(HeapHandle heap, std::uint32_t flags, void* block);
};

// The calls of the platform this build runs on.
const Calls& SystemCalls();

// The calls in force: the system's unless a test installed its own.
const Calls& Current();

// Installs `calls` (kept by pointer, so it must outlive its use); nullptr restores the system's.
void Install(const Calls* calls);

}  // namespace bz::platform
