// The login file of the chart host and the check tool.
#include "standins/common/login_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standins/common/login_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

// The folder stays after the tests, so a later run finds the earlier files there; Write replaces a
// file of the same name.
class LoginFile : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(SystemPath(folder_)); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before ReadLoginFile opens it. Binary mode keeps "\r\n" and "\n" as given on
        // Windows too.
        std::ofstream(SystemPath(path), std::ios::binary) << bytes;
        return path;
    }

    const std::string folder_ = std::string(BRK_SCRATCH) + "/login_file";
};

TEST_F(LoginFile, TakesTheFirstLineWithoutItsEndOrAByteOrderMark) {
    std::string text, error;
    ASSERT_TRUE(
        ReadLoginFile(Write("login.txt", "user/pass word/zones\r\nsecond line\n"), text, error))
        << error;
    EXPECT_EQ(text, "user/pass word/zones");
    ASSERT_TRUE(ReadLoginFile(Write("marked.txt", "\xEF\xBB\xBFuser/pw/zones\n"), text, error))
        << error;
    EXPECT_EQ(text, "user/pw/zones");
    // "u/" and "/z" take 4 bytes, so the login is exactly kMaxLoginTextLength long; the line end
    // written after it does not count.
    const std::string longest = "u/" + std::string(kMaxLoginTextLength - 4, 'p') + "/z";
    ASSERT_TRUE(ReadLoginFile(Write("longest.txt", longest + "\n"), text, error)) << error;
    EXPECT_EQ(text, longest);
}

TEST_F(LoginFile, RefusesALoginLongerThanTheReaderTakesAndAFileThatIsNone) {
    std::string text, error;
    // One byte more than the longest: 2 + (kMaxLoginTextLength - 3) + 2 is the limit plus 1.
    const std::string path =
        Write("long.txt", "u/" + std::string(kMaxLoginTextLength - 3, 'p') + "/z\n");
    EXPECT_FALSE(ReadLoginFile(path, text, error));
    EXPECT_EQ(error, path + ":1: the login is longer than 1024 bytes, the most the reader takes");
    EXPECT_FALSE(ReadLoginFile(folder_ + "/none.txt", text, error));
    EXPECT_EQ(error,
              folder_ + "/none.txt: the login file cannot be opened (" + ErrnoText(ENOENT) + ")");
}

// "-" typed at a terminal: the prompt on the prompts' stream, no echo, the same bound; from a pipe
// or a file, the first line and no prompt.
TEST_F(LoginFile, TypedAtATerminalIsAskedForWithItsPrompt) {
    std::string text, error;
    std::istringstream typed("ann/pw/es\r\nnext\n");
    std::ostringstream prompts;
    ASSERT_TRUE(ReadLoginFile("-", text, error, "login: ", {typed, prompts, true})) << error;
    EXPECT_EQ(text, "ann/pw/es");
    // The line end after the prompt comes from the reader, not from the typed text, and the typed
    // login must not show up in this stream.
    EXPECT_EQ(prompts.str(), "login: \n");
    std::istringstream nothing("");
    EXPECT_FALSE(ReadLoginFile("-", text, error, "login: ", {nothing, prompts, true}));
    // Input that ends before a line is a failure with its own message, not an empty login.
    EXPECT_EQ(error, "no login typed");
    std::istringstream long_typed(std::string(kMaxLoginTextLength + 1, 'p') + "\n");
    EXPECT_FALSE(ReadLoginFile("-", text, error, "login: ", {long_typed, prompts, true}));
    EXPECT_EQ(error,
              "standard input:1: the login is longer than 1024 bytes, the most the reader takes");

    // The literal is cut after the mark because a hex escape takes every hex digit that follows:
    // "\xBFa" would run on into the "a" of "ann".
    std::istringstream piped(
        "\xEF\xBB\xBF"
        "ann/pw/es\n");
    std::ostringstream no_prompts;
    ASSERT_TRUE(ReadLoginFile("-", text, error, "login: ", {piped, no_prompts, false})) << error;
    EXPECT_EQ(text, "ann/pw/es");
    EXPECT_EQ(no_prompts.str(), "");
}

}  // namespace
}  // namespace bz::standins
