// The version of the host's study interface this system is built against: what a study library
// answers from scdll_DLLVersion and what every drawing request carries in RecordVersion.
#pragma once

#include <cstdint>

namespace bz::host {

inline constexpr std::int32_t kInterfaceVersion = 1764;

}  // namespace bz::host
