/*
 * Turns bytes into base64 text in two ways. Base64Writer takes them in pieces: Put carries the one
 * or two bytes of an unfinished group over to the next call in held_, Group collects digits in
 * text_ and hands them to the sink when it is full, and Finish pads and sends the rest, so it must
 * follow the last Put. Base64 and Base64Text take bytes that are all at hand and look up two
 * digits at a time for whole groups.
 */
#include "standins/chart_host/outputs/base64.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace bz::chart_host {
namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kTextPiece = 64 * 1024;  // a multiple of 4: whole groups

// Without the step through an unsigned byte, a negative char would be sign-extended and its high
// bits would spoil the rest of the group.
std::uint32_t Byte(char c) { return static_cast<std::uint8_t>(c); }

// The two digits of every 12 bits: half a group at one look-up.
struct DigitPairs {
    char pairs[4096][2];
    // The upper six bits pick the first digit, the lower six the second: 65 is 1 and 1, giving
    // "BB".
    constexpr DigitPairs() : pairs() {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = kDigits[i >> 6];
            pairs[i][1] = kDigits[i & 63];
        }
    }
};
constexpr DigitPairs kDigitPairs;

}  // namespace

Base64Writer::Base64Writer(std::function<void(std::string_view)> sink)
    : sink_(std::move(sink)), text_(kTextPiece, '\0') {}

// A full buffer is emptied before the new group goes in, not after, so the last group is still in
// text_ when Finish reaches back to pad it.
void Base64Writer::Group(std::uint32_t group) {
    if (used_ == kTextPiece) {
        sink_(text_);
        used_ = 0;
    }
    char* out = text_.data() + used_;
    out[0] = kDigits[group >> 18];
    out[1] = kDigits[(group >> 12) & 63];
    out[2] = kDigits[(group >> 6) & 63];
    out[3] = kDigits[group & 63];
    used_ += 4;
}

void Base64Writer::Put(std::string_view bytes) {
    // A group begun by the last piece is finished first.
    if (held_count_ == 1 && !bytes.empty()) {
        held_[1] = static_cast<unsigned char>(bytes[0]);
        bytes.remove_prefix(1);
        held_count_ = 2;
    }
    if (held_count_ == 2 && !bytes.empty()) {
        Group(std::uint32_t{held_[0]} << 16 | std::uint32_t{held_[1]} << 8 | Byte(bytes[0]));
        bytes.remove_prefix(1);
        held_count_ = 0;
    }
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        Group(Byte(bytes[i]) << 16 | Byte(bytes[i + 1]) << 8 | Byte(bytes[i + 2]));
    }
    // If the steps above used up the piece, this is skipped and what they left in held_ stays for
    // the next call.
    if (i < bytes.size()) {
        held_count_ = bytes.size() - i;
        held_[0] = static_cast<unsigned char>(bytes[i]);
        if (held_count_ == 2) held_[1] = static_cast<unsigned char>(bytes[i + 1]);
    }
}

void Base64Writer::Finish() {
    if (held_count_ > 0) {
        const std::uint32_t group =
            std::uint32_t{held_[0]} << 16 | (held_count_ > 1 ? std::uint32_t{held_[1]} << 8 : 0);
        Group(group);
        // One held byte gives two digits and "==", two give three digits and "=": the digits made
        // from the zero bits are overwritten.
        text_[used_ - 1] = '=';
        if (held_count_ == 1) text_[used_ - 2] = '=';
        held_count_ = 0;
    }
    if (used_ > 0) sink_(std::string_view(text_.data(), used_));
    used_ = 0;
}

std::string Base64(std::string_view bytes) {
    // Groups of three rounded up, four characters each: 4 bytes give 6 / 3 * 4 = 8, just what
    // Base64Text fills.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    Base64Text(bytes, out.data());
    return out;
}

std::size_t Base64Text(std::string_view bytes, char* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    // The bytes in whole groups: 6 of 7, with the last one padded below.
    const std::size_t whole = bytes.size() / 3 * 3;
    char* at = out;
    for (std::size_t i = 0; i < whole; i += 3, at += 4) {
        const std::uint32_t group =
            std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
        std::memcpy(at, kDigitPairs.pairs[group >> 12], 2);
        std::memcpy(at + 2, kDigitPairs.pairs[group & 4095], 2);
    }
    const std::size_t left = bytes.size() - whole;
    if (left > 0) {
        const std::uint32_t group =
            std::uint32_t{in[whole]} << 16 | (left > 1 ? std::uint32_t{in[whole + 1]} << 8 : 0);
        at[0] = kDigits[group >> 18];
        at[1] = kDigits[(group >> 12) & 63];
        at[2] = left > 1 ? kDigits[(group >> 6) & 63] : '=';
        at[3] = '=';
        at += 4;
    }
    return static_cast<std::size_t>(at - out);
}

}  // namespace bz::chart_host
