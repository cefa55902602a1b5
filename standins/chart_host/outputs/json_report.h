// The JSON list of every drawing request received, the same text on every build for the same run:
// no paths, times or addresses, reals in their shortest round-trip form, fields of the drawing
// record by their byte positions in the 32-bit layout.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/chart_host/run/chart_session.h"

namespace bz::chart_host {

struct LibraryIdentity {
    std::string name;  // scdll_DLLName
    std::int32_t version = 0;
    std::string study;  // the study function's name, without its prefix
};

// An output written beside the report in the same run: its file name, size and CRC-32.
struct SiblingOutput {
    std::string file;
    std::uint64_t bytes = 0;
    std::uint32_t crc32 = 0;
};

std::string DrawingReportJson(const LibraryIdentity& library, const ChartSession& session);
// The same text, handed to `sink` in pieces as it is made, so that a report of many requests is
// never held whole. With `siblings` it ends with their list, "outputs": the report is renamed
// into place after them, so a set of outputs whose files do not match the report's list is not
// one run's (a run stopped while it renamed them). The list is asked for once the rest has gone
// to `sink`, so that the outputs it names may still be made meanwhile; when none comes (one of
// them failed), the text stops there, unfinished.
using SiblingsWhenDone = std::function<std::optional<std::vector<SiblingOutput>>()>;
void WriteDrawingReportJson(const LibraryIdentity& library, const ChartSession& session,
                            const std::function<void(std::string_view)>& sink,
                            const SiblingsWhenDone& siblings = {});

// Text as a JSON string literal, made valid UTF-8 first (standins::ValidUtf8Text).
std::string JsonString(const std::string& text);

}  // namespace bz::chart_host
