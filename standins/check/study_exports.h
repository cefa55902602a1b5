// The names under which a study library exports its three entry points when they are not the
// names a host looks for: decorated by a compiler's calling-convention rules.
#pragma once

#include <string>

namespace bz::check {

// "; it exports scsf_BrackmoorZones@4 and _scdll_DLLName instead: ..." for each of the three
// exports that is missing under its own name but found decorated; empty when none is.
std::string DecoratedExportsNote(const std::string& study_path);

}  // namespace bz::check
