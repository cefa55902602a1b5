// A platform double for tests: records every loader and heap call in one log, serves scripted
// modules and entry points, and can make allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "standins/host_runtime/scripted_reader.h"

namespace bz::testkit {

class RecordingPlatform {
  public:
    // Installs itself for the life of the object.
    RecordingPlatform();
    ~RecordingPlatform();
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    // Every call, in order: "LoadLibraryA(path)", "GetProcAddress(name)", "HeapAlloc(bytes,zero)"
    // and "HeapFree(#n)", where #n numbers the blocks in the order they were handed out.
    std::vector<std::string> log;

    // What LoadLibraryA returns, and what GetProcAddress returns per name (absent: null).
    platform::ModuleHandle module = nullptr;
    std::map<std::string, platform::EntryPoint> entry_points;

    // Allocations fail from this many successful ones on (-1: never).
    int allocations_before_failure = -1;

    // Gives out a block as the process heap would, without logging; for host-owned text.
    void* HostAllocate(std::size_t bytes);
    // Number of the block (as in the log), or 0 when it was not handed out here.
    int BlockNumber(const void* block) const;
    std::size_t LiveBlocks() const { return live_.size(); }
    std::size_t HeapCalls() const;

  private:
    static platform::ModuleHandle Load(const char* path);
    static platform::EntryPoint Find(platform::ModuleHandle module, const char* name);
    static platform::HeapHandle Heap();
    static void* Allocate(platform::HeapHandle heap, std::uint32_t flags, std::size_t bytes);
    static bool Release(platform::HeapHandle heap, std::uint32_t flags, void* block);

    void* NewBlock(std::size_t bytes);

    platform::Calls calls_;
    std::map<const void*, int> live_;
    int blocks_handed_out_ = 0;
    int tag_ = 0;
};

// Makes `platform` load `reader`, offering every entry point but those in `missing`.
void OfferReader(host_runtime::ScriptedReader& reader, RecordingPlatform& platform,
                 const std::set<std::string>& missing = {});

}  // namespace bz::testkit
