// The host's text object and the rules for writing and releasing its text.
#pragma once

#include <cstdint>

namespace bz::host {

// A text owned by the host's record. `Text` either points to `EmptyText` (owning nothing) or, once
// text was assigned, to a buffer on the Windows process heap that the string owns.
struct HostString {
    char* Text;             // null reads as the empty text
    std::int32_t OwnsText;  // nonzero: `Text` is a process-heap buffer this string must release
    std::int32_t Assigned;  // set by every assignment of a non-empty text
    char* EmptyText;        // the host's empty text, never released
};

// The text as a C string; a missing text reads as empty.
const char* HostStringText(const HostString& string);

// Replaces the text with a process-heap copy of `text`. Empty or null text leaves the string at
// the empty text; a failed allocation does too, silently.
void AssignHostString(HostString& string, const char* text);

// Gives an owned buffer back to the process heap and leaves the string at the empty text.
void ReleaseHostString(HostString& string);

}  // namespace bz::host
