/*
 * Keeps the pointer to the installed call table and falls back to the system's.
 */
#include "platform/platform.h"

namespace bz::platform {
namespace {
const Calls* installed = nullptr;
}

const Calls& Current() { return installed != nullptr ? *installed : SystemCalls(); }

void Install(const Calls* calls) { installed = calls; }

}  // namespace bz::platform
