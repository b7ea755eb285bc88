#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <numbers>
#include <span>

namespace vexo {

// 20 log10(amplitude).
float AmplitudeToDecibels(float amplitude);

// The same in place, plus an offset, and several times as fast. It is off by at most a millionth of a dB
// beyond the rounding of its result.
void AmplitudesToDecibels(std::span<float> values, float offset_db);

// No power at all, as quiet samples give, has no logarithm. It reads as the least magnitude that a float
// holds, 20 log10 of which is about -759 dB: below any real level, and finite. Every level in dB that is
// worked out from samples goes through this. Whatever is not a magnitude, a negative value or NaN, stays as
// it is, so that the check of the levels refuses it.
template <std::floating_point Value>
Value FlooredMagnitude(Value magnitude) {
    constexpr Value kLeast = std::numeric_limits<float>::min();
    return magnitude >= 0 && magnitude < kLeast ? kLeast : magnitude;
}

// 10 log10(power), with the same floor. No float holds the square of the least magnitude, but none needs to:
// a power that is not 0 is never so small, and 0 takes the level of the floored magnitude.
inline float PowerToDecibels(float power) {
    if (power == 0) return AmplitudeToDecibels(FlooredMagnitude(power));
    return static_cast<float>(10 * std::numbers::log10e * std::log(power));
}

}  // namespace vexo
