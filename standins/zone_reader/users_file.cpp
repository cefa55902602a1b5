/*
 * Parses the users file into lines, looks users up and edits them, and writes the text back.
 * UsersFile keeps the lines in file order, with comments and blank lines among the users, and
 * index_ maps each user name to its position in lines_; every change has to keep the two in step.
 * Parsing goes through UsersFileParser, which appends the good lines and collects an error for
 * each bad one. Format rebuilds user lines from their records, so edits made by Put show up there.
 */
#include "standins/zone_reader/users_file.h"

#include <cstring>

#include "standins/common/number_text.h"
#include "standins/common/text_lines.h"
#include "standins/zone_reader/ascii.h"
#include "standins/zone_reader/plain_name.h"

namespace bz::zone_reader {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs exactly two digits per byte, in either case: "7F" gives 7 * 16 + 15 = 127. On failure
// `bytes` may already be partly overwritten.
template <std::size_t N>
bool DecodeHex(std::string_view text, std::array<std::uint8_t, N>& bytes) {
    if (text.size() != 2 * N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Writes lower case, so a key read in upper case changes its spelling when the file is rewritten.
template <std::size_t N>
std::string EncodeHex(const std::array<std::uint8_t, N>& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}

}  // namespace

// Holds the state of one parse. A line is given up at its first problem and not appended, but the
// lines after it are still read, so one run reports every bad line.
struct UsersFileParser {
    UsersFileParse result;
    std::int64_t line_number = 0;
    bool carriage_return = false;  // the line being parsed ended CR LF

    // `column` is a byte offset from 0 within the line; the reported column counts from 1.
    void Fail(std::size_t column, std::string message) {
        result.errors.push_back(
            {line_number, static_cast<std::int64_t>(column) + 1, std::move(message)});
    }

    // A blank or comment line is stored as text without a user. Other lines are split at every
    // colon first, and the fields are then checked from left to right, so the leftmost problem is
    // the one reported.
    void ParseLine(std::string_view line) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            result.file.Append({std::string(line) + (carriage_return ? "\r" : ""), std::nullopt});
            return;
        }
        std::vector<std::string_view> fields;
        std::vector<std::size_t> starts;
        for (std::size_t start = 0;;) {
            const auto colon = line.find(':', start);
            starts.push_back(start);
            fields.push_back(line.substr(start, colon == line.npos ? line.npos : colon - start));
            if (colon == line.npos) break;
            start = colon + 1;
        }
        // With too many fields the error points at the sixth colon: in "a:b:c:d:e:f:g" the seventh
        // field starts at offset 12, so the offset is 11 and the column 12. With too few it points
        // just past the end of the line.
        if (fields.size() != 6) {
            return Fail(fields.size() > 6 ? starts[6] - 1 : line.size(),
                        "a user line has the six fields name:zones:pbkdf2-sha256:iterations:salt:"
                        "key, this one has " +
                            std::to_string(fields.size()));
        }
        UserRecord user;
        if (const char* problem = UserNameProblem(fields[0])) {
            return Fail(starts[0], std::string("user name: ") + problem);
        }
        user.name = fields[0];
        // Only users already accepted are in the index, so a name whose earlier line was refused
        // does not count as listed twice.
        if (result.file.Find(user.name) != nullptr) {
            return Fail(starts[0], "user \"" + user.name + "\" is listed twice");
        }
        if (fields[1] == "*") {
            user.all_zones = true;
        } else if (!fields[1].empty()) {
            // `start` is an offset within the zones field, so adding starts[1] gives the place of
            // the bad name in the whole line. An empty field skips this loop and leaves the user
            // without zones.
            std::size_t start = 0;
            while (true) {
                const auto comma = fields[1].find(',', start);
                const auto name = fields[1].substr(
                    start, comma == fields[1].npos ? fields[1].npos : comma - start);
                if (const char* problem = ZoneNameProblem(name)) {
                    return Fail(starts[1] + start,
                                "zone file \"" + std::string(name) + "\": " + problem);
                }
                user.zones.emplace_back(name);
                if (comma == fields[1].npos) break;
                start = comma + 1;
            }
        }
        if (fields[2] != kScheme) {
            return Fail(starts[2], "the hash scheme must be \"pbkdf2-sha256\"");
        }
        if (standins::ParseWhole(fields[3], user.password.iterations) !=
                standins::NumberProblem::kNone ||
            user.password.iterations == 0 || user.password.iterations > kMaxIterations) {
            return Fail(starts[3], "the iteration count must be a whole number from 1 to " +
                                       std::to_string(kMaxIterations));
        }
        if (!DecodeHex(fields[4], user.password.salt)) {
            return Fail(starts[4], "the salt must be 32 hexadecimal digits");
        }
        if (!DecodeHex(fields[5], user.password.key)) {
            return Fail(starts[5], "the key must be 64 hexadecimal digits");
        }
        result.file.Append({std::string(line), std::move(user)});
    }

    void Run(std::string_view bytes) {
        const std::string_view text = standins::WithoutByteOrderMark(bytes);
        standins::LineReader lines(text);
        for (std::string_view line; lines.Next(line);) {
            line_number = lines.line_number();
            // The reader leaves a CR before the LF out of the line; a comment keeps it.
            const std::size_t after =
                static_cast<std::size_t>(line.data() - text.data()) + line.size();
            carriage_return = after < text.size() && text[after] == '\r';
            if (line.find('\0') != line.npos) {
                Fail(line.find('\0'), "the line holds a NUL character");
                continue;
            }
            ParseLine(line);
        }
    }
};

// The index entry is made first, while lines_.size() is still the position the line is about to
// get and before the move empties the name.
void UsersFile::Append(Line line) {
    if (line.user) index_.emplace(line.user->name, lines_.size());
    lines_.push_back(std::move(line));
}

// The pointer leads into lines_, so it holds only until the next Put or Remove.
const UserRecord* UsersFile::Find(std::string_view name) const {
    const auto found = index_.find(name);
    return found != index_.end() ? &*lines_[found->second].user : nullptr;
}

// Nothing is checked here: the name and zones must already meet the rules of ParseLine, or Format
// writes a line that does not parse back. A replaced user keeps its line, so its index entry stays
// right.
void UsersFile::Put(UserRecord user) {
    if (const auto found = index_.find(user.name); found != index_.end()) {
        lines_[found->second].user = std::move(user);
        return;
    }
    Append({{}, std::move(user)});
}

bool UsersFile::Remove(std::string_view name) {
    const auto found = index_.find(name);
    if (found == index_.end()) return false;
    const std::size_t removed = found->second;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(removed));
    index_.erase(found);
    for (auto& [user, line] : index_) {
        if (line > removed) --line;
    }
    return true;
}

// In file order; the pointers hold only until the next Put or Remove.
const std::vector<const UserRecord*> UsersFile::Users() const {
    std::vector<const UserRecord*> users;
    for (const Line& line : lines_) {
        if (line.user) users.push_back(&*line.user);
    }
    return users;
}

// Each line gets an LF, the last one too. A comment that carried a CR still ends CR LF, while a
// user line loses its CR because it is built from the record.
std::string UsersFile::Format() const {
    std::string text;
    for (const Line& line : lines_) {
        if (!line.user) {
            text += line.text;
        } else {
            const UserRecord& user = *line.user;
            text += user.name;
            text += ':';
            if (user.all_zones) {
                text += '*';
            } else {
                for (std::size_t i = 0; i < user.zones.size(); ++i) {
                    if (i != 0) text += ',';
                    text += user.zones[i];
                }
            }
            text += ':';
            text += kScheme;
            text += ':' + std::to_string(user.password.iterations) + ':' +
                    EncodeHex(user.password.salt) + ':' + EncodeHex(user.password.key);
        }
        text += '\n';
    }
    return text;
}

UsersFileParse ParseUsersFile(std::string_view bytes) {
    UsersFileParser parser;
    parser.Run(bytes);
    // Returning a member would copy it, so the move is spelled out.
    return std::move(parser.result);
}

// For a list holding "Es.csv", a request for "ES.CSV" gives "Es.csv". An empty list permits
// nothing.
std::optional<std::string> PermittedZoneFile(const UserRecord& user, std::string_view requested) {
    if (user.all_zones) return std::string(requested);
    for (const std::string& zone : user.zones) {
        if (EqualsIgnoringCase(zone, requested)) return zone;
    }
    return std::nullopt;
}

}  // namespace bz::zone_reader
