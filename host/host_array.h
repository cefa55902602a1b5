// The host's array and its reading rule.
#pragma once

#include <cstdint>

namespace bz::host {

// An array whose data the host may supply late: while `Data` is missing, a reader first asks
// `Provide` (when set) to supply it. Reads that find nothing to read yield `Default`.
template <typename Element>
struct HostArray {
    Element* Data;
    std::int32_t Count;
    void (*Provide)(void* context);  // called with `ProvideContext`, on the caller's thread
    void* ProvideContext;
    std::int32_t ExtraCount;  // the array's size is Count + ExtraCount
    Element Default;
};

// The element at `index`: an index below 0 reads element 0, one at or past the size the last
// element; missing data, no elements or no size read the default element.
template <typename Element>
Element& HostArrayElement(HostArray<Element>& array, std::int32_t index) {
    if (array.Data == nullptr && array.Provide != nullptr) array.Provide(array.ProvideContext);
    // A negative count or size has nothing to read either; it must not index before Data.
    const std::int64_t size = std::int64_t{array.Count} + array.ExtraCount;
    if (array.Data == nullptr || array.Count <= 0 || size <= 0) return array.Default;
    if (index < 0) return array.Data[0];
    if (index >= size) return array.Data[size - 1];
    return array.Data[index];
}

}  // namespace bz::host
