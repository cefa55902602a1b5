/*
 * Checks what a command line program gets from its ProgramShell: the laid-out help, the answers to
 * help and version requests, and the messages and exit codes for mistakes and failures. One shell
 * for an invented program serves both tests; AskedOfShell turns arguments into a request, and
 * Answer turns a request into output and an exit code.
 */
#include "standins/common/program_shell.h"

#include <gtest/gtest.h>

#include <sstream>

#include "brk/product_version.h"

namespace bz::standins {
namespace {

// Built at the first call and constant afterwards, so neither test can change what the other sees.
// Its texts are long enough to make both the usage and a meaning wrap.
const ProgramShell& Shell() {
    static const ProgramShell shell(
        "tool", {{"--in FILE [--out FILE] [--many-words-in-one-bracketed-part-that-wraps WORD]",
                  "check FILE..."},
                 "Does one thing.\n\nAnd a second paragraph.",
                 {{"Commands", {{"check FILE...", "checks each FILE"}}},
                  {"Options",
                   {{"--in FILE", "the input"},
                    {"--a-very-long-option-name VALUE",
                     "a meaning long enough to be wrapped onto the next line, below the column "
                     "where meanings start"}}}},
                 "A note.",
                 "0 done, 1 not"});
    return shell;
}

TEST(ProgramShell, HelpHasOneLayoutForEveryProgram) {
    // Usage goes on below column 12, after "usage: tool ", and breaks between bracketed parts,
    // never inside one. Meanings start after 26 columns; "  --a-very-long-option-name VALUE"
    // already takes 33, so its meaning begins on the next line. The -h and --version entries and
    // the words about status 2 are not in the texts given to the shell: it adds them itself.
    EXPECT_EQ(Shell().HelpText(),
              "usage: tool --in FILE [--out FILE]\n"
              "            [--many-words-in-one-bracketed-part-that-wraps WORD]\n"
              "       tool check FILE...\n"
              "\n"
              "Does one thing.\n"
              "\n"
              "And a second paragraph.\n"
              "\n"
              "Commands:\n"
              "  check FILE...           checks each FILE\n"
              "\n"
              "Options:\n"
              "  --in FILE               the input\n"
              "  --a-very-long-option-name VALUE\n"
              "                          a meaning long enough to be wrapped onto the next\n"
              "                          line, below the column where meanings start\n"
              "  -h, --help              shows this text\n"
              "  --version               shows the program's version\n"
              "\n"
              "A note.\n"
              "\n"
              "Exit status: 0 done, 1 not, 2 for a mistake on the command line.\n");
}

TEST(ProgramShell, AnswersHelpAndVersionAndSaysAMistakeInOneLineWithExit2) {
    std::ostringstream out, err;
    EXPECT_EQ(Shell().Answer(ShellRequest::kVersion, out), 0);
    EXPECT_EQ(out.str(), VersionLine("tool"));
    // -1 is no exit code: it tells the caller that nothing was asked and the program should go on.
    EXPECT_EQ(Shell().Answer(ShellRequest::kNone, out), -1);
    EXPECT_EQ(Shell().Mistake("unknown option --bogus", err), 2);
    EXPECT_EQ(err.str(), "tool: unknown option --bogus\ntry tool --help\n");
    std::ostringstream failed;
    // A failure gives 1 where a mistake gives 2, and has no hint about --help. The escape byte of
    // the message comes out as visible text.
    EXPECT_EQ(Shell().Failure("in.txt: cannot be read \x1b[2J", failed), 1);
    EXPECT_EQ(failed.str(), "tool: in.txt: cannot be read \\x1b[2J\n");

    // The arguments come without the program's name. A request counts at any position before "--"
    // and only as a whole word, and help is the answer when both are asked for.
    const struct {
        std::vector<std::string> args;
        ShellRequest asked;
    } cases[] = {
        {{}, ShellRequest::kNone},
        {{"--in", "x"}, ShellRequest::kNone},
        {{"--in", "x", "-h"}, ShellRequest::kHelp},
        {{"--help", "--version"}, ShellRequest::kHelp},
        {{"check", "--version"}, ShellRequest::kVersion},
        {{"--", "--help"}, ShellRequest::kNone},  // a file named --help
        {{"--helpful"}, ShellRequest::kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AskedOfShell(c.args), c.asked) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace bz::standins
