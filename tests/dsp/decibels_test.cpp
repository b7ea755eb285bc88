#include "dsp/decibels.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vexo::test {
namespace {

TEST(Decibels, TheFastConversionAgreesWithTheLogarithm) {
    std::vector<float> amplitudes;
    for (double amplitude = 1.2e-38; amplitude < 3e38; amplitude *= 1.003) {
        amplitudes.push_back(static_cast<float>(amplitude));
    }
    std::vector<float> levels = amplitudes;
    AnyAmplitudesToDecibels(levels, -3);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double exact = 20 * std::log10(double{amplitudes[i]}) - 3;
        ASSERT_NEAR(levels[i], exact, 1e-6 + std::abs(exact) * 0x1p-24) << amplitudes[i];
    }
}

TEST(Decibels, UnusualValuesGiveWhatTheLogarithmDoes) {
    for (const float unusual : {0.0F, -1.0F, 1e-42F, INFINITY, NAN}) {
        std::vector<float> values{10, unusual};
        AnyAmplitudesToDecibels(values, 0);
        const float exact = 20 * std::log10(unusual);
        EXPECT_FLOAT_EQ(values[0], 20);
        EXPECT_TRUE(std::isnan(exact) ? std::isnan(values[1])
                                      : values[1] == exact || std::abs(values[1] - exact) < 1e-3);
    }
}

// Nothing at all reads at the least magnitude that a float holds; whatever has any power, however little,
// reads as itself and so above that floor.
TEST(Decibels, NoPowerReadsAtTheLeastMagnitudeThatAFloatHolds) {
    constexpr float kLeast = std::numeric_limits<float>::min();
    const double floor_db = 20 * std::log10(double{kLeast});  // -758.59
    const struct {
        float value;
        float magnitude;  // floored
        double power_db;  // of the value taken as a power
    } cases[] = {
        {0.0F, kLeast, floor_db},
        {-0.0F, kLeast, floor_db},
        {1e-45F, kLeast, 10 * std::log10(double{1e-45F})},  // the least power: -448.5 dB
        {kLeast, kLeast, 10 * std::log10(double{kLeast})},
        {2.0F, 2.0F, 10 * std::log10(2.0)},
        {-1.0F, -1.0F, NAN},
        {NAN, NAN, NAN},
    };
    for (const auto& [value, magnitude, power_db] : cases) {
        SCOPED_TRACE(value);
        EXPECT_THAT(FlooredMagnitude(value), testing::NanSensitiveFloatEq(magnitude));
        EXPECT_THAT(FlooredMagnitude(double{value}), testing::NanSensitiveDoubleEq(double{magnitude}));
        EXPECT_THAT(PowerToDecibels(value),
                    testing::NanSensitiveFloatNear(static_cast<float>(power_db), 1e-4F));
    }
    EXPECT_NEAR(AmplitudeToDecibels(FlooredMagnitude(0.0F)), floor_db, 1e-4);
}

}  // namespace
}  // namespace vexo::test
