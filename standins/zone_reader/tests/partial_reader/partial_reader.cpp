// A library that loads but holds only two of the reader's seven entry points.
#include <cstdint>

#include "reader/zone_reader_api.h"

#if defined(_WIN32)
#define BRK_PARTIAL_READER_EXPORT extern "C" __attribute__((used, externally_visible))
#else
#define BRK_PARTIAL_READER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

BRK_PARTIAL_READER_EXPORT std::int32_t BRK_READER_CALL QLXNewSlash(const char* /*text*/) {
    return 1;
}

BRK_PARTIAL_READER_EXPORT void BRK_READER_CALL QLXDel(std::int32_t /*handle*/) {}
