#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "standins/check/drive_mapping.h"

namespace bz::check {
namespace {

namespace fs = std::filesystem;

constexpr char kFolderPrefix[] = "brackmoor-check-";
// By this file in it a folder shows that a run made it; the watcher removes no other.
constexpr char kMarkerFile[] = "brackmoor-check.marker";

bool MadeByARun(const fs::path& folder) {
    std::error_code error;
    return folder.filename().string().rfind(kFolderPrefix, 0) == 0 &&
           fs::is_regular_file(folder / kMarkerFile, error);
}

}  // namespace

std::unique_ptr<DriveMapping> DriveMapping::Create(std::string& error) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/" +
                          kFolderPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder " + pattern + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<DriveMapping> mapping(new DriveMapping);
    mapping->root_ = mapping->folder_ = pattern;
    mapping->how_ = "the drive stand-in BRACKMOOR_DRIVE_ROOT=" + pattern;
    std::ofstream(fs::path(pattern) / kMarkerFile).put('\n');
    mapping->StartWatcher();
    return mapping;
}

// The watcher holds the reading end of a pipe whose writing end only this process holds: the
// end of the file there is the end of this process, however it ends.
void DriveMapping::StartWatcher() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const std::string program = OwnProgramPath();
    const std::string reading = std::to_string(ends[0]);
    const pid_t watcher = fork();
    if (watcher == 0) {
        // Apart from the terminal's signals and from every output of this process.
        setsid();
        const int nothing = open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3; ++standard) dup2(nothing, standard);
        fcntl(ends[0], F_SETFD, 0);
        const char* argv[] = {program.c_str(), "clean-after", reading.c_str(), folder_.c_str(),
                              nullptr};
        execv(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ends[0]);
    if (watcher < 0) {
        close(ends[1]);
        return;
    }
    watch_ = ends[1];
}

void DriveMapping::Remove() const {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

DriveMapping::~DriveMapping() {
    Remove();
    if (watch_ >= 0) close(watch_);
}

int DriveMapping::CleanAfter(const std::vector<std::string>& args) {
    if (args.size() != 2) return 2;
    const int reading = std::atoi(args[0].c_str());
    for (char byte;;) {
        const ssize_t got = read(reading, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    std::error_code ignored;
    if (MadeByARun(args[1])) fs::remove_all(args[1], ignored);
    return 0;
}

Environment DriveMapping::environment() const {
    // A crash in a case must end its process by the signal, not in a sanitizer's report.
    std::string sanitizer =
        "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:"
        "handle_abort=0:detect_leaks=0";
    if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != '\0')
        sanitizer = std::string(given) + ":" + sanitizer;
    return {{"BRACKMOOR_DRIVE_ROOT", folder_}, {"ASAN_OPTIONS", sanitizer}};
}

}  // namespace bz::check
