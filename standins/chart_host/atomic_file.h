#pragma once

#include <string>
#include <string_view>

namespace bz::chart_host {

// Writes `content` to `path` (as given on the command line) so that a reader finds the old file
// or the whole new one, never a part: a temporary file beside it, flushed to disk, then renamed
// over it. On failure returns false, says why in `error` and leaves no temporary file behind.
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string& error);

}  // namespace bz::chart_host
