/*
 * Walks through a private copy of the text with one position that only moves forward, and turns
 * pieces of it into labels, characters and numbers. The steps share a failure flag: once it is set
 * they move no further, until ResumeAfter clears it. Numbers go through std::from_chars, with
 * white space, signs and out-of-range values handled around it to match what a stream does.
 */
#include "core/calibration/scanner.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vexo {
namespace {

constexpr std::size_t kLongestSkip = 299;

// From tab to carriage return lie also line feed, vertical tab and form feed, which makes the six
// characters that std::isspace accepts in the C locale.
bool IsWhiteSpace(char character) {
    return character == ' ' || (character >= '\t' && character <= '\r');
}

bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

// The parsers below take a number without its sign, and give where it ends, or nullptr.

// A minus sign before an unsigned number wraps it, as it does in a stream.
template <std::integral T>
const char* ParseNumber(const char* first, const char* last, bool negative, T& value) {
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude);
    // For 16 signed bits the limit is 32767, or 32768 after a minus sign, so that -32768 can be
    // read.
    const std::uint64_t limit =
        std::uint64_t{std::numeric_limits<T>::max()} + (std::is_signed_v<T> && negative ? 1 : 0);
    if (error != std::errc() || magnitude > limit) return nullptr;
    // "-1" read as 16 unsigned bits becomes 65535.
    value = static_cast<T>(negative ? 0 - magnitude : magnitude);
    return end;
}

template <std::floating_point T>
const char* ParseNumber(const char* first, const char* last, bool negative, T& value) {
    if (first == last || !(IsDigit(*first) || *first == '.')) return nullptr;  // no "inf" or "nan"

    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Too large is an error, but too small is just zero.
        long double wide = 1;
        // from_chars leaves its target alone when a number is out of range, so the reason is found
        // by reading again in a wider type. As a float, "1e-60" gives 0 and "1e60" is refused. A
        // number that does not fit here either leaves the 1 standing and is refused too.
        std::from_chars(first, last, wide);
        if (wide >= 1) return nullptr;
        value = static_cast<T>(wide);
    } else if (error != std::errc()) {
        return nullptr;
    }

    // from_chars would read "2.5e" as 2.5 and stop before the "e". A stream takes the "e" as well
    // and then fails.
    const bool exponent_cut_short = end != last && (*end == 'e' || *end == 'E');
    if (negative) value = -value;
    return exponent_cut_short ? nullptr : end;
}

}  // namespace

Scanner::Scanner(std::string_view text) {
    text_.reserve(text.size());
    for (std::size_t end = text.find("\r\n"); end != std::string_view::npos; end = text.find("\r\n")) {
        text_ += text.substr(0, end);
        // Drops the carriage return but leaves the line feed, which the next piece then brings
        // along. A carriage return on its own stays.
        text.remove_prefix(end + 1);
    }
    text_ += text;
}

std::string_view Scanner::SkipTo(char mark) {
    if (failed_) return {};
    const std::string_view reach = Rest().substr(0, kLongestSkip);
    // If the mark is not within reach, find gives npos and the whole reach is taken. The mark
    // itself is left for the next step.
    const std::string_view taken = reach.substr(0, reach.find(mark));
    position_ += taken.size();
    failed_ = taken.empty();
    return taken;
}

void Scanner::SkipPastTab() {
    // One more than the longest skip, to leave room for the tab itself. Unlike in SkipTo, a tab
    // right at the position is no failure.
    const std::size_t tab = Rest().substr(0, kLongestSkip + 1).find('\t');
    failed_ = failed_ || tab == std::string_view::npos;
    if (!failed_) position_ += tab + 1;
}

void Scanner::SkipLine() {
    if (!failed_) position_ = std::min(text_.find('\n', position_), text_.size());
    SkipCharacter();
}

void Scanner::SkipCharacter() {
    failed_ = failed_ || position_ == text_.size();
    if (!failed_) ++position_;
}

// The flag is cleared before the last step, so a missing mark, which puts the position at the end,
// sets it again.
void Scanner::ResumeAfter(char mark) {
    position_ = std::min(text_.find(mark, position_), text_.size());
    failed_ = false;
    SkipCharacter();
}

void Scanner::SkipWhiteSpace() {
    while (!failed_ && position_ < text_.size() && IsWhiteSpace(text_[position_])) ++position_;
}

char Scanner::Character(std::string_view what) {
    SkipWhiteSpace();
    SkipCharacter();
    if (failed_) Reject(what);
    return text_[position_ - 1];
}

template <typename T>
std::optional<T> Scanner::TryNumber() {
    SkipWhiteSpace();
    if (failed_) return std::nullopt;

    std::string_view digits = Rest();
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);

    T value{};
    const char* end = ParseNumber(digits.data(), digits.data() + digits.size(), negative, value);
    failed_ = end == nullptr;
    if (failed_) return std::nullopt;
    // The position moves past a number only on success. After a failure it stays at the offending
    // text, whose line Reject then names.
    position_ = static_cast<std::size_t>(end - text_.data());
    return value;
}

// The template's body is visible only in this source file, so a further number type needs its own
// line here or it will not link.
template std::optional<std::int16_t> Scanner::TryNumber();
template std::optional<std::uint16_t> Scanner::TryNumber();
template std::optional<std::int32_t> Scanner::TryNumber();
template std::optional<std::uint32_t> Scanner::TryNumber();
template std::optional<std::int64_t> Scanner::TryNumber();
template std::optional<std::uint64_t> Scanner::TryNumber();
template std::optional<float> Scanner::TryNumber();
template std::optional<double> Scanner::TryNumber();

void Scanner::Reject(std::string_view expected) const {
    const auto line = 1 + std::ranges::count(std::string_view(text_).substr(0, position_), '\n');
    throw CalFileError("line " + std::to_string(line) + ": expected " + std::string(expected));
}

}  // namespace vexo
