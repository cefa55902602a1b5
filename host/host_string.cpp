/*
 * Switches a host string between its borrowed EmptyText and a copy it owns on the process heap,
 * with OwnsText telling which. Assigning releases the old text first, so a string owns at most one
 * buffer.
 */
#include "host/host_string.h"

#include <cstring>

#include "platform/platform.h"

namespace bz::host {

const char* HostStringText(const HostString& string) {
    return string.Text != nullptr ? string.Text : "";
}

void ReleaseHostString(HostString& string) {
    if (string.OwnsText != 0 && string.Text != nullptr) {
        const auto& calls = platform::Current();
        calls.HeapFree(calls.GetProcessHeap(), 0, string.Text);
    }
    // Back on the borrowed text and owning nothing, the string can be released again with no
    // effect.
    string.Text = string.EmptyText;
    string.OwnsText = 0;
}

void AssignHostString(HostString& string, const char* text) {
    const bool empty_text = text == nullptr || text[0] == '\0';
    // An empty string, owning nothing, is left exactly as it is.
    if (empty_text && string.OwnsText == 0 && HostStringText(string)[0] == '\0') return;
    // The old buffer goes before the new text is read, so text must not point into it.
    ReleaseHostString(string);
    if (empty_text) return;

    const std::size_t length = std::strlen(text);
    const auto& calls = platform::Current();
    auto* buffer = static_cast<char*>(
        calls.HeapAlloc(calls.GetProcessHeap(), platform::kHeapZeroMemory, length + 1));
    // When the allocation fails the string stays empty; its former text is already gone.
    if (buffer == nullptr) return;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    string.Text = buffer;
    string.OwnsText = 1;
    string.Assigned = 1;
}

}  // namespace bz::host
