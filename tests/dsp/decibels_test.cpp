#include "dsp/decibels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vexo::test {
namespace {

TEST(Decibels, TheFastConversionAgreesWithTheLogarithm) {
    std::vector<float> amplitudes;
    for (double amplitude = 1.2e-38; amplitude < 3e38; amplitude *= 1.003) {
        amplitudes.push_back(static_cast<float>(amplitude));
    }
    std::vector<float> levels = amplitudes;
    AmplitudesToDecibels(levels, -3);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double exact = 20 * std::log10(double{amplitudes[i]}) - 3;
        ASSERT_NEAR(levels[i], exact, 1e-6 + std::abs(exact) * 0x1p-24) << amplitudes[i];
    }
}

TEST(Decibels, UnusualValuesGiveWhatTheLogarithmDoes) {
    for (const float unusual : {0.0F, -1.0F, 1e-42F, INFINITY, NAN}) {
        std::vector<float> values{10, unusual};
        AmplitudesToDecibels(values, 0);
        const float exact = 20 * std::log10(unusual);
        EXPECT_FLOAT_EQ(values[0], 20);
        EXPECT_TRUE(std::isnan(exact) ? std::isnan(values[1])
                                      : values[1] == exact || std::abs(values[1] - exact) < 1e-3);
    }
}

}  // namespace
}  // namespace vexo::test
