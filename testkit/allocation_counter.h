#pragma once

#include <cstddef>

namespace bz::testkit {

// Number of global operator new calls in this program so far.
std::size_t AllocationCount();

}  // namespace bz::testkit
