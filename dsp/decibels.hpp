#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>

namespace vexo {

// 20 log10(amplitude).
float AmplitudeToDecibels(float amplitude);

// The same in place, plus an offset, and several times as fast. It takes any value and refuses none: each
// becomes what the logarithm makes of it, off by at most a millionth of a dB beyond the rounding of its
// result.
void AnyAmplitudesToDecibels(std::span<float> values, float offset_db);

// The fast conversion, one value at a time, for loops that do more with each value as they go. It holds
// for ordinary amplitudes: positive, finite and not subnormal, whose levels are all finite. For any other
// it gives a number that means nothing.
struct OrdinaryDecibels {
    static int IsUnusual(float amplitude) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(amplitude);
        return static_cast<int>(bits < std::bit_cast<std::int32_t>(std::numeric_limits<float>::min())) |
               static_cast<int>(bits > std::bit_cast<std::int32_t>(std::numeric_limits<float>::max()));
    }

    static float Of(float amplitude) { return static_cast<float>(InDouble(amplitude)); }
    static float Of(float amplitude, double offset_db) {
        return static_cast<float>(InDouble(amplitude) + offset_db);
    }

    // A value is a power of two times a factor within half an octave of 1, whose logarithm is 2 atanh(ratio).
    static double InDouble(float amplitude) {
        constexpr double kDbPerNeper = 20 * std::numbers::log10e;
        constexpr double kDbPerOctave = kDbPerNeper * std::numbers::ln2;
        constexpr int kMantissaBits = std::numeric_limits<float>::digits - 1;
        // Unsigned, so that the bits of a value that is not ordinary wrap rather than overflow.
        const auto bits = std::bit_cast<std::uint32_t>(amplitude);
        const std::int32_t octaves =
            static_cast<std::int32_t>(bits -
                                      std::bit_cast<std::uint32_t>(std::numbers::sqrt2_v<float> / 2)) >>
            kMantissaBits;
        const auto factor =
            std::bit_cast<float>(bits - (static_cast<std::uint32_t>(octaves) << kMantissaBits));
        const float ratio = (factor - 1) / (factor + 1);
        const float square = ratio * ratio;
        const float atanh = ratio + ratio * square * (1.0F / 3 + square * (1.0F / 5 + square * (1.0F / 7)));
        return octaves * kDbPerOctave + atanh * (2 * kDbPerNeper);
    }
};

// In place, plus an offset, in one pass. It takes only ordinary amplitudes, and refuses the rest: false,
// with every value left meaning nothing, unless each one was ordinary.
bool AmplitudesToDecibelsRefusingUnusual(std::span<float> values, float offset_db);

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
