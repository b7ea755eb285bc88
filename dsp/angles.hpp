#pragma once

#include <numbers>

namespace vexo {

// Angle constants in radians, as doubles; kTwoPi is one full turn.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * kPi;

}  // namespace vexo
