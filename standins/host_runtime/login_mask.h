#pragma once

#include <string>

namespace bz::host_runtime {

// A "user/password/zonefile" text fit to show: the password (between the first and the last
// slash) becomes a fixed mask, so neither it nor its length shows. A text without two slashes
// may be all password and is masked whole.
std::string MaskLogin(const std::string& login);

}  // namespace bz::host_runtime
