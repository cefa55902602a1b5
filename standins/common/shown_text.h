// Text from outside (a file's bytes, a command line, a path) as a program's messages show it on a
// terminal: never a control character that the terminal would act on.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace bz::standins {

// `text` with every C0 control, DEL and C1 control (U+0080 to U+009F) shown as an escape ("\t",
// "\n", "\r", "\x1b", "\x7f", "\u009b") and every byte of ill-formed UTF-8 as "\xNN"; the rest,
// backslashes included, as it is.
std::string ShownText(std::string_view text);

// A whole message of lines, as ShownText shows it but for its line ends ('\n'), which stay.
std::string ShownMessage(std::string_view message);

// A stream whose lines go to `target` as ShownMessage shows them: for a program's messages
// written a piece at a time. A line goes out at its '\n', or at a flush.
class ShownOutput : public std::ostream {
  public:
    explicit ShownOutput(std::ostream& target) : std::ostream(&buffer_), buffer_(target) {}
    ~ShownOutput() override { flush(); }

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(std::ostream& target) : target_(target) {}

      protected:
        int_type overflow(int_type c) override;
        int sync() override;

      private:
        std::ostream& target_;
        std::string line_;
    };

    Buffer buffer_;
};

}  // namespace bz::standins
