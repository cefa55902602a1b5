// Collects what a case expected and what it saw; the first differences make its verdict.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "standins/check/verdict.h"

namespace bz::check {

std::string ToText(const std::string& value);
std::string ToText(const char* value);
std::string ToText(std::int64_t value);
std::string ToText(std::int32_t value);
std::string ToText(std::uint32_t value);
std::string ToText(double value);
// The shortest text that reads back as this 32-bit real; every NaN is "nan".
std::string ToText(float value);
std::string ToText(bool value);
std::string ToText(const std::vector<std::string>& lines);
std::string ToText(const std::vector<std::int32_t>& values);
std::string ToText(const std::set<std::int32_t>& values);

class Expectations {
  public:
    template <typename T, typename U>
    void Equal(const std::string& what, const T& expected, const U& seen) {
        const std::string e = ToText(expected), s = ToText(seen);
        if (e != s) Add(what, e, s);
    }
    void Add(const std::string& what, const std::string& expected, const std::string& seen);
    Verdict Result() const;

  private:
    std::string expected_, seen_;
};

}  // namespace bz::check
