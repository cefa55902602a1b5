// A text's whole lines cut into parts of about equal size, each starting at a line's start, for
// passes that read the parts side by side and put each part's rows in their places.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "standins/common/worker_pool.h"

namespace bz::standins {

// The lines in `text`: each '\n' ends one, and a last line without one counts.
std::size_t CountLines(std::string_view text);

struct LineParts {
    std::vector<const char*> starts;        // each part's start, then the text's end
    std::vector<std::size_t> lines_before;  // lines before each part, then in all; counted on Count

    // Cuts `lines` into `parts` parts (fewer lines than parts leave some empty).
    void Cut(std::string_view lines, std::size_t parts);
    // Counts the lines of every part, as CountLines does: the parts side by side on `pool`'s
    // threads when there is one.
    void Count(WorkerPool* pool = nullptr);

    std::size_t parts() const { return starts.size() - 1; }
    std::string_view part(std::size_t c) const {
        return {starts[c], static_cast<std::size_t>(starts[c + 1] - starts[c])};
    }
    std::size_t lines() const { return lines_before.back(); }
};

}  // namespace bz::standins
