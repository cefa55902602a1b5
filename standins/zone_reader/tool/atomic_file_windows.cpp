/*
 * Replaces a file on Windows by filling a temporary file beside it, flushing that and moving it
 * over the target. Each step that fails reports the system's message through LastError and, once
 * the temporary file exists, deletes it again.
 */
#include <windows.h>

#include <atomic>

#include "standins/common/owner_only.h"
#include "standins/zone_reader/tool/atomic_file.h"

namespace bz::zone_reader {
namespace {

// Reads the calling thread's last error, so it must run before another system call replaces that
// value. The trailing line end and full stop go, so that the text fits inside a longer message;
// with no text for code 5 the result is "error 5".
std::string LastError() {
    char message[256] = {};
    const DWORD code = GetLastError();
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, message, sizeof message, nullptr);
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

bool WriteAll(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        // WriteFile takes a 32-bit length, so the text goes out in pieces of at most 1 MiB: 2.5
        // MiB takes at least three calls.
        const DWORD chunk = text.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (WriteFile(file, text.data(), chunk, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    // The process id separates processes and the counter separates calls within one; CREATE_NEW
    // then fails rather than reuse a file that already has the name.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    // For its owner only, as mkstemp makes it natively: the file holds password hashes.
    const HANDLE file =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, standins::OwnerOnlyAttributes(),
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create a temporary file beside " + path + ": " + LastError();
        return false;
    }
    const bool written = WriteAll(file, text) && FlushFileBuffers(file) != 0;
    const std::string write_error = written ? "" : LastError();
    // The handle was opened without sharing, so it must be closed before the file can be moved or
    // deleted. The write error is read first because closing may change it.
    CloseHandle(file);
    if (!written) {
        error = "cannot write " + temporary + ": " + write_error;
        DeleteFileA(temporary.c_str());
        return false;
    }
    if (MoveFileExA(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = "cannot replace " + path + ": " + LastError();
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace bz::zone_reader
