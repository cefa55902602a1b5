// A zone reader double: its seven entry points answer from a script and log every call, with its
// arguments, into a shared call log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "reader/zone_reader_api.h"

namespace bz::host_runtime {

class ScriptedReader {
  public:
    // Logs into `log` (usually the platform's, so loader, heap and reader calls interleave).
    explicit ScriptedReader(std::vector<std::string>& log);
    ~ScriptedReader();
    ScriptedReader(const ScriptedReader&) = delete;
    ScriptedReader& operator=(const ScriptedReader&) = delete;

    // What a loader hands out as this reader's module.
    platform::ModuleHandle Module() { return &module_tag_; }

    // The seven entry points by name, answering for the reader made last.
    static std::map<std::string, platform::EntryPoint> EntryPoints();

    // Results of successive opens; the last one repeats.
    std::vector<reader::ReaderHandle> open_results = {1};
    std::int32_t date_count = 0;
    std::int32_t zone_count = 0;
    std::vector<double> dates;  // by date index; indices beyond read as NaN
    // Prices by (date index, zone index); by default top 100 + 10 i + z, bottom 1 below it.
    std::function<double(std::int32_t, std::int32_t)> top = [](std::int32_t i, std::int32_t z) {
        return 100.0 + 10.0 * i + z;
    };
    std::function<double(std::int32_t, std::int32_t)> bottom = [](std::int32_t i, std::int32_t z) {
        return 99.0 + 10.0 * i + z;
    };

    std::vector<std::string> texts;  // every text an open received, whole
    int open_handles = 0;            // opened and not yet closed
    bool log_calls = true;           // off where a test must see no allocation of its own

  private:
    static reader::ReaderHandle BRK_READER_CALL NewSlash(const char* text);
    static void BRK_READER_CALL Del(reader::ReaderHandle handle);
    static std::int32_t BRK_READER_CALL DateCount(reader::ReaderHandle handle);
    static std::int32_t BRK_READER_CALL ZoneCount(reader::ReaderHandle handle);
    static double BRK_READER_CALL Date(reader::ReaderHandle handle, std::int32_t date_index);
    static double BRK_READER_CALL ZoneTop(reader::ReaderHandle handle, std::int32_t date_index,
                                          std::int32_t zone_index);
    static double BRK_READER_CALL ZoneBot(reader::ReaderHandle handle, std::int32_t date_index,
                                          std::int32_t zone_index);

    std::vector<std::string>& log_;
    std::size_t opens_ = 0;
    int module_tag_ = 0;
};

}  // namespace bz::host_runtime
