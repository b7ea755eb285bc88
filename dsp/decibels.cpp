#include "dsp/decibels.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "dsp/simd.hpp"

namespace vexo {
namespace {

constexpr double kDbPerNeper = 20 * std::numbers::log10e;
constexpr double kDbPerOctave = kDbPerNeper * std::numbers::ln2;
constexpr int kMantissaBits = std::numeric_limits<float>::digits - 1;

std::int32_t BitsOf(float value) {
    return std::bit_cast<std::int32_t>(value);
}

// Converts them only if all are positive, finite and not subnormal, and says whether it did.
VEXO_CLONED_FOR("avx2")
bool ConvertOrdinary(float* values, std::size_t count, double offset_db) {
    int unusual = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unusual |= BitsOf(values[i]) < BitsOf(std::numeric_limits<float>::min());
        unusual |= BitsOf(values[i]) > BitsOf(std::numeric_limits<float>::max());
    }
    if (unusual != 0) return false;

    // A value is a power of two times a factor within half an octave of 1, whose logarithm is 2 atanh(ratio).
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t bits = BitsOf(values[i]);
        const std::int32_t octaves = (bits - BitsOf(std::numbers::sqrt2_v<float> / 2)) >> kMantissaBits;
        const auto factor = std::bit_cast<float>(bits - (octaves << kMantissaBits));
        const float ratio = (factor - 1) / (factor + 1);
        const float square = ratio * ratio;
        const float atanh = ratio + ratio * square * (1.0F / 3 + square * (1.0F / 5 + square * (1.0F / 7)));
        values[i] = static_cast<float>(octaves * kDbPerOctave + atanh * (2 * kDbPerNeper) + offset_db);
    }
    return true;
}

}  // namespace

float AmplitudeToDecibels(float amplitude) {
    return static_cast<float>(kDbPerNeper * std::log(double{amplitude}));
}

void AmplitudesToDecibels(std::span<float> values, float offset_db) {
    if (ConvertOrdinary(values.data(), values.size(), offset_db)) return;
    for (float& value : values) value = AmplitudeToDecibels(value) + offset_db;
}

}  // namespace vexo
