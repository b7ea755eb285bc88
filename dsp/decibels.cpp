#include "dsp/decibels.hpp"

#include <cmath>

#include "dsp/simd.hpp"

namespace vexo {
namespace {

constexpr double kDbPerNeper = 20 * std::numbers::log10e;

// Converts them only if all are ordinary, and says whether it did.
VEXO_CLONED_FOR("avx2")
bool ConvertOrdinary(float* values, std::size_t count, double offset_db) {
    int unusual = 0;
    for (std::size_t i = 0; i < count; ++i) unusual |= OrdinaryDecibels::IsUnusual(values[i]);
    if (unusual != 0) return false;
    for (std::size_t i = 0; i < count; ++i) values[i] = OrdinaryDecibels::Of(values[i], offset_db);
    return true;
}

VEXO_CLONED_FOR("avx2")
bool ConvertInOnePass(float* values, std::size_t count, double offset_db) {
    int unusual = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unusual |= OrdinaryDecibels::IsUnusual(values[i]);
        values[i] = OrdinaryDecibels::Of(values[i], offset_db);
    }
    return unusual == 0;
}

}  // namespace

float AmplitudeToDecibels(float amplitude) {
    return static_cast<float>(kDbPerNeper * std::log(double{amplitude}));
}

void AmplitudesToDecibels(std::span<float> values, float offset_db) {
    if (ConvertOrdinary(values.data(), values.size(), offset_db)) return;
    for (float& value : values) value = AmplitudeToDecibels(value) + offset_db;
}

bool OrdinaryAmplitudesToDecibels(std::span<float> values, float offset_db) {
    return ConvertInOnePass(values.data(), values.size(), offset_db);
}

}  // namespace vexo
