#include "standins/common/line_parts.h"

#include <algorithm>
#include <cstring>

namespace bz::standins {

std::size_t CountLines(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool unended = p != end && end[-1] != '\n';
    std::size_t lines = 0;
    // memchr from line end to line end: several times quicker than a count byte by byte.
    while (const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lines;
        p = static_cast<const char*>(newline) + 1;
    }
    return lines + (unended ? 1 : 0);
}

void LineParts::Cut(std::string_view lines, std::size_t parts) {
    parts = std::max<std::size_t>(parts, 1);
    const char* const begin = lines.data();
    const char* const end = begin + lines.size();
    starts.assign(parts + 1, end);
    starts[0] = begin;
    for (std::size_t c = 1; c < parts; ++c) {
        // Reckoned in 64 bits, which a large text's size times a part's number may need.
        const auto offset =
            static_cast<std::size_t>(static_cast<unsigned long long>(lines.size()) * c / parts);
        const char* at = std::max(begin + offset, starts[c - 1]);
        if (at == end) break;
        const auto* newline =
            static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        starts[c] = newline == nullptr ? end : newline + 1;
    }
    lines_before.clear();
}

void LineParts::Count(WorkerPool* pool) {
    lines_before.assign(starts.size(), 0);
    RunParts(pool, parts(), [&](std::size_t c) { lines_before[c + 1] = CountLines(part(c)); });
    for (std::size_t c = 0; c < parts(); ++c) lines_before[c + 1] += lines_before[c];
}

}  // namespace bz::standins
