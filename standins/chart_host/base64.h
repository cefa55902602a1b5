#pragma once

#include <string>
#include <string_view>

namespace bz::chart_host {

// Standard base64 (RFC 4648) with padding, no line breaks.
std::string Base64(std::string_view bytes);

}  // namespace bz::chart_host
