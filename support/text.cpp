/*
 * Formats numbers through std::to_chars and writes messages to the terminal through C stdio.
 */
#include "support/text.hpp"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace vexo {

std::string FormatFixed(double value, int decimals, int width) {
    // Room for a sign, 309 digits and the point: 308 + 3 = 311, to which the decimals are added.
    constexpr int kLongestWholePart = std::numeric_limits<double>::max_exponent10 + 3;
    std::string text(kLongestWholePart + decimals, '\0');
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(written.ptr - text.data());
    if (std::ssize(text) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

void Print(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void Complain(std::string_view message) {
    // The precision bounds the read, as a string_view need not end in a zero.
    std::fprintf(stderr, "vexo_api: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace vexo
