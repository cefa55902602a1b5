// Text made now and written later, held outside the process's memory where it can be: in an
// unnamed temporary file that the system removes with the process, else in memory (when the
// system gives no such file, or the file stops taking text). A page's bars wait there for the
// page's body: held in memory, they were the part of the host's peak memory that the page adds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bz::chart_host {

class HeldText {
  public:
    enum class Place { kFileWhereThereIsOne, kMemory };
    explicit HeldText(Place place = Place::kFileWhereThereIsOne);
    ~HeldText();
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;

    void Add(std::string_view text);
    // Hands the text held to `sink` in pieces, in order, and lets it go. Throws
    // std::runtime_error when the file does not give back what it took.
    void Release(const std::function<void(std::string_view)>& sink);

  private:
    void CloseFile();

    std::FILE* file_ = nullptr;
    std::uint64_t in_file_ = 0;
    std::vector<std::string> in_memory_;  // what comes after the file's
};

}  // namespace bz::chart_host
