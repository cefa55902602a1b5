// Temporaries that earlier runs left when they were killed before they could remove them (kill -9,
// a crash, the power gone), swept by the next run that writes to the same folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bz::standins {

// Removes from `folder` each temporary "<name>.tmp-<suffix>" that the atomic writer of this build
// makes, for each name that `is_output` takes for one of the caller's outputs, when it is certainly
// stale: a regular file of this process's user that no live run is writing (natively, one whose
// writer's lock nobody holds; on Windows, one whose name carries the id of no live process and
// that nothing has open). Returns the names removed.
std::vector<std::string> SweepStaleTemporaries(
    const std::string& folder, const std::function<bool(std::string_view name)>& is_output);

// The part of a temporary's name after ".tmp-" as this build's writer makes it.
bool IsTemporarySuffix(std::string_view suffix);

}  // namespace bz::standins
