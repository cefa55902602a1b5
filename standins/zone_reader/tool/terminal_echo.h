// Turns the echo of the standard input terminal off for the life of the object.
#pragma once

namespace bz::zone_reader {

class EchoOff {
  public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    bool changed_ = false;
    unsigned long saved_ = 0;
};

}  // namespace bz::zone_reader
