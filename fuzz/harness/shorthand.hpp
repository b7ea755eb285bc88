// A shorthand for text files, in which they are small and one changed byte can do much.
#pragma once

#include <string>
#include <string_view>

namespace vexo::fuzz {

// Stands for the line before it, as often as a flatness table has further points.
inline constexpr char kDitto = '"';

// Also, a byte above 127 turns the whole word that it is in into a number at the edge of some type's range.
std::string Longhand(std::string_view text);

}  // namespace vexo::fuzz
