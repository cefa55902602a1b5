/*
 * Answers the requests common to the programs (help, version) and words their error messages, each
 * answer giving an exit status. AskedOfShell finds the request among the arguments and Answer
 * carries it out. The help text is laid out from the ProgramHelp by Wrapped, which breaks lines at
 * spaces only; Paragraphs, AppendItem and the usage lines prepare their text to suit that.
 */
#include "standins/common/program_shell.h"

#include <algorithm>
#include <ostream>

#include "brk/product_version.h"
#include "standins/common/shown_text.h"

namespace bz::standins {
namespace {

constexpr std::size_t kWidth = 80;
constexpr std::size_t kMeaningColumn = 26;

// `text` wrapped at word boundaries to kWidth, each line after `indent` spaces; the first line
// starts at column `first_column` (text before it is the caller's).
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t first_column) {
    std::string out;
    std::size_t column = first_column;
    // True at the start even when the caller has text before `first_column`, so the first word
    // follows that text with no space added and no line break.
    bool line_empty = true;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
        // The 1 is the space before the word: from column 75 a word of 4 still fits (75 + 1 + 4 =
        // 80), one of 5 moves down. A word longer than a whole line is not cut; it stands on a
        // line of its own and runs over.
        if (!line_empty && column + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_empty = false;
    }
    return out;
}

// Paragraphs split by blank lines, each wrapped, a blank line between them.
std::string Paragraphs(std::string_view text, std::size_t indent = 0) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find("\n\n");
        std::string paragraph(text.substr(0, end));
        // Wrapped knows only spaces as word boundaries; a line end left in a word would also throw
        // its column count off.
        for (char& c : paragraph) c = c == '\n' ? ' ' : c;
        if (!paragraph.empty()) {
            out.append(indent, ' ');
            out += Wrapped(paragraph, indent, indent) + "\n";
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 2);
        // Only when more text follows, so a text that ends in a blank line does not add one to the
        // output.
        if (!text.empty()) out += '\n';
    }
    return out;
}

// Names and meaning share a line when at least two spaces fit between them: names of 22 characters
// end at column 24 and just fit, while 23 push the meaning to the next line.
void AppendItem(std::string& out, const HelpItem& item) {
    out += "  ";
    out += item.names;
    std::size_t column = 2 + item.names.size();
    if (column + 2 > kMeaningColumn) {
        out += '\n';
        column = 0;
    }
    out.append(kMeaningColumn - column, ' ');
    out += Wrapped(item.meaning, kMeaningColumn, kMeaningColumn) + "\n";
}

}  // namespace

// The first match in order decides, so "--version --help" asks for the version. Nothing after "--"
// is looked at.
ShellRequest AskedOfShell(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") return ShellRequest::kHelp;
        if (arg == "--version") return ShellRequest::kVersion;
    }
    return ShellRequest::kNone;
}

ProgramShell::ProgramShell(std::string name, ProgramHelp help)
    : name_(std::move(name)), help_(std::move(help)) {}

std::string ProgramShell::HelpText() const {
    std::string out;
    // A usage line too long for one goes on below, indented past the program's name.
    const std::size_t indent = 8 + name_.size();
    for (std::size_t i = 0; i < help_.usage.size(); ++i) {
        // Both prefixes have seven characters, so with the name and a space `start` is as long as
        // `indent`, and continued lines align with the first.
        const std::string start = (i == 0 ? "usage: " : "       ") + name_ + " ";
        // A bracketed part stays on one line.
        std::string line = help_.usage[i];
        int depth = 0;
        for (char& c : line) {
            depth += c == '[' || c == '(' ? 1 : c == ']' || c == ')' ? -1 : 0;
            if (c == ' ' && depth > 0) c = '\x01';
        }
        std::string wrapped = Wrapped(line, indent, start.size());
        std::replace(wrapped.begin(), wrapped.end(), '\x01', ' ');
        out += start + wrapped + "\n";
    }
    out += '\n';
    out += Paragraphs(help_.about);
    // A copy, since the shell's own entries are added below and this method leaves `help_` as it
    // was.
    std::vector<HelpSection> sections = help_.sections;
    auto options = std::find_if(sections.begin(), sections.end(),
                                [](const HelpSection& s) { return s.title == "Options"; });
    // Inserting may move the elements, so the iterator is taken anew from insert before it is
    // used.
    if (options == sections.end()) options = sections.insert(sections.end(), {"Options", {}});
    options->items.push_back({"-h, --help", "shows this text"});
    options->items.push_back({"--version", "shows the program's version"});
    for (const HelpSection& section : sections) {
        out += '\n';
        out += Wrapped(section.title + ":", 0, 0);
        out += '\n';
        for (const HelpItem& item : section.items) AppendItem(out, item);
    }
    if (!help_.notes.empty()) {
        out += '\n';
        out += Paragraphs(help_.notes);
    }
    out += '\n';
    out += Paragraphs(std::string("Exit status: ") + help_.exit_status +
                      ", 2 for a mistake on the command line.");
    return out;
}

int ProgramShell::ShowHelp(std::ostream& out) const {
    out << HelpText() << std::flush;
    return 0;
}

int ProgramShell::ShowVersion(std::ostream& out) const {
    out << VersionLine(name_) << std::flush;
    return 0;
}

int ProgramShell::Mistake(std::string_view what, std::ostream& err) const {
    // `what` goes through ShownMessage, so control characters in it come out as escapes while its
    // line ends stay.
    err << name_ << ": " << ShownMessage(what) << "\ntry " << name_ << " --help\n" << std::flush;
    return kExitMistake;
}

int ProgramShell::Failure(std::string_view what, std::ostream& err) const {
    err << name_ << ": " << ShownMessage(what) << '\n' << std::flush;
    return kExitFailure;
}

// The -1 for no request differs from the exit statuses used here (0, 1 and 2), so a caller can
// tell that it should carry on.
int ProgramShell::Answer(ShellRequest request, std::ostream& out) const {
    switch (request) {
        case ShellRequest::kHelp:
            return ShowHelp(out);
        case ShellRequest::kVersion:
            return ShowVersion(out);
        case ShellRequest::kNone:
            break;
    }
    return -1;
}

}  // namespace bz::standins
