#include "dsp/decibels.hpp"

#include <cmath>

#include "dsp/simd.hpp"

namespace vexo {
namespace {

constexpr double kDbPerNeper = 20 * std::numbers::log10e;

// Converts them only if all are ordinary, and says whether it did. Otherwise they stay as they were.
VEXO_CLONED_FOR("avx2")
bool ConvertIfAllOrdinary(float* values, std::size_t count, double offset_db) {
    int unusual = 0;
    for (std::size_t i = 0; i < count; ++i) unusual |= OrdinaryDecibels::IsUnusual(values[i]);
    if (unusual != 0) return false;
    for (std::size_t i = 0; i < count; ++i) values[i] = OrdinaryDecibels::Of(values[i], offset_db);
    return true;
}

// Converts them all in one pass, and says whether all were ordinary. If not, none of them means anything.
VEXO_CLONED_FOR("avx2")
bool ConvertRefusingUnusual(float* values, std::size_t count, double offset_db) {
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

void AnyAmplitudesToDecibels(std::span<float> values, float offset_db) {
    if (ConvertIfAllOrdinary(values.data(), values.size(), offset_db)) return;
    for (float& value : values) value = AmplitudeToDecibels(value) + offset_db;
}

bool AmplitudesToDecibelsRefusingUnusual(std::span<float> values, float offset_db) {
    return ConvertRefusingUnusual(values.data(), values.size(), offset_db);
}

}  // namespace vexo
