// Text for files and for the terminal. Nothing here depends on the host's locale.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// What "%*.*f" gives in the C locale.
std::string FormatFixed(double value, int decimals, int width = 0);

// printf to standard output, flushed at once. Floating-point values go through FormatFixed first.
[[gnu::format(printf, 1, 2)]] void Print(const char* format, ...);

// One line on standard error, for a problem that a return code alone would leave a mystery.
void Complain(std::string_view message);

}  // namespace vexo
