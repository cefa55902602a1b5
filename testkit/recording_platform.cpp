/*
 * Stands in for the process loader and heap by installing a table of static callbacks that reach
 * the current object through one file-wide pointer. Each loader call, allocation and release is
 * logged before its result is returned, while asking for the heap handle leaves no entry. Blocks
 * come from the C runtime and stay in a live map until released, which is how unknown pointers are
 * recognised.
 */
#include "testkit/recording_platform.h"

#include <cstdlib>

namespace bz::testkit {
namespace {
// The callbacks receive no object pointer, so only one instance can be served at a time.
RecordingPlatform* active = nullptr;
}

RecordingPlatform::RecordingPlatform() : calls_{Load, Find, Heap, Allocate, Release} {
    active = this;
    platform::Install(&calls_);
}

RecordingPlatform::~RecordingPlatform() {
    platform::Install(nullptr);
    active = nullptr;
    // Blocks still live are freed here without log entries.
    for (auto& [block, number] : live_) std::free(const_cast<void*>(block));
}

void* RecordingPlatform::NewBlock(std::size_t bytes) {
    // Memory is zeroed whatever flags were passed; a zero-byte request still gets a real block of
    // its own.
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    live_[block] = ++blocks_handed_out_;
    return block;
}

void* RecordingPlatform::HostAllocate(std::size_t bytes) { return NewBlock(bytes); }

int RecordingPlatform::BlockNumber(const void* block) const {
    auto found = live_.find(block);
    return found == live_.end() ? 0 : found->second;
}

std::size_t RecordingPlatform::HeapCalls() const {
    std::size_t count = 0;
    // Counts failed allocations and rejected releases too, but not "error: foreign heap".
    for (const auto& entry : log) count += entry.rfind("Heap", 0) == 0 ? 1 : 0;
    return count;
}

platform::ModuleHandle RecordingPlatform::Load(const char* path) {
    active->log.push_back("LoadLibraryA(" + std::string(path) + ")");
    return active->module;
}

platform::EntryPoint RecordingPlatform::Find(platform::ModuleHandle, const char* name) {
    active->log.push_back("GetProcAddress(" + std::string(name) + ")");
    auto found = active->entry_points.find(name);
    return found == active->entry_points.end() ? nullptr : found->second;
}

platform::HeapHandle RecordingPlatform::Heap() { return &active->tag_; }

void* RecordingPlatform::Allocate(platform::HeapHandle heap, std::uint32_t flags,
                                  std::size_t bytes) {
    const bool zero = (flags & platform::kHeapZeroMemory) != 0;
    active->log.push_back("HeapAlloc(" + std::to_string(bytes) + (zero ? ",zero)" : ")"));
    if (heap != &active->tag_) active->log.push_back("error: foreign heap");
    if (active->allocations_before_failure == 0) return nullptr;
    // Starting at 2, two calls succeed (2, 1, 0) and later ones return null; -1 is never
    // decremented.
    if (active->allocations_before_failure > 0) --active->allocations_before_failure;
    return active->NewBlock(bytes);
}

bool RecordingPlatform::Release(platform::HeapHandle heap, std::uint32_t, void* block) {
    auto found = active->live_.find(block);
    if (heap != &active->tag_ || found == active->live_.end()) {
        active->log.push_back("HeapFree(unknown block)");
        return false;
    }
    // The number must be read before the erase invalidates the iterator.
    active->log.push_back("HeapFree(#" + std::to_string(found->second) + ")");
    std::free(block);
    active->live_.erase(found);
    return true;
}

void OfferReader(host_runtime::ScriptedReader& reader, RecordingPlatform& platform,
                 const std::set<std::string>& missing) {
    platform.module = reader.Module();
    for (const auto& [name, entry] : host_runtime::ScriptedReader::EntryPoints()) {
        // Adds or overwrites only, so names set earlier remain.
        if (missing.count(name) == 0) platform.entry_points[name] = entry;
    }
}

}  // namespace bz::testkit
