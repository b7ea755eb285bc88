#include <numeric>
#include <thread>

#include "dsp/interpolate.hpp"
#include "dsp/noise.hpp"
#include "tests/harness/signals.hpp"
#include "vexo/analysis.h"

namespace vexo::test {
namespace {

using testing::ElementsAre;

TEST(Noise, IsFiniteWithUnitVariance) {
    // Long enough to draw a uniform value of 0 several times.
    std::vector<float> noise(500'000);
    GaussianNoise().Fill(1, noise);
    const auto count = static_cast<double>(noise.size());
    EXPECT_NEAR(std::accumulate(noise.begin(), noise.end(), 0.0) / count, 0, 0.01);
    EXPECT_NEAR(std::inner_product(noise.begin(), noise.end(), noise.begin(), 0.0) / count, 1, 0.01);
}

TEST(Noise, ACallFinishesTheLastPairAndThenStartsFromItsSeed) {
    std::vector<float> pair(2);
    GaussianNoise().Fill(7, pair);
    GaussianNoise noise;
    std::vector<float> singles(3);
    for (float& value : singles) noise.Fill(7, {&value, 1});
    EXPECT_THAT(singles, ElementsAre(pair[0], pair[1], pair[0]));
}

TEST(Noise, EachThreadKeepsItsOwnPair) {
    float first = kNaN;
    float second = kNaN;
    std::time_t start = 0;
    do {
        start = std::time(nullptr);
        std::thread(::DSP_GetWhiteGaussianNoise, 1, &first).join();
        std::thread(::DSP_GetWhiteGaussianNoise, 1, &second).join();
    } while (std::time(nullptr) != start);
    EXPECT_EQ(first, second);
}

TEST(Tones, PhaseMovesTheSineButNotTheCosine) {
    const DSP_Sine sine{.Frequency = 250, .Amplitude = 2, .Phase = 30, .SampleRate = 1000, .Points = 4};
    const auto shifted = AllNear({1, std::sqrt(3.0F), -1, -std::sqrt(3.0F)}, 1e-6F);
    std::vector<float> i(4);
    std::vector<float> q(4);
    ::DSP_GenerateSineWaveform(q.data(), &sine);
    EXPECT_THAT(q, shifted);
    ::DSP_NCO_Execute(&sine, i.data(), q.data());
    EXPECT_THAT(i, shifted);
    EXPECT_THAT(q, AllNear({2, 0, -2, 0}, 1e-6F));
}

TEST(Arrays, ConvolutionIsFullLength) {
    const float a[] = {1, 2};
    const float b[] = {1, 10, 100};
    std::vector<float> out(5, -1);
    ::DSP_Convolution(a, b, 0, 0, out.data());
    ::DSP_Convolution(a, b, 2, 3, out.data());
    EXPECT_THAT(out, ElementsAre(1, 12, 120, 200, -1));
}

TEST(Arrays, DecimationKeepsWholeGroupsOnly) {
    const std::uint32_t in[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::uint32_t out[4] = {};
    ::DSP_Decimate(in, out, 10, 0);
    ::DSP_Decimate(in, out, 10, 3);
    EXPECT_THAT(out, ElementsAre(10, 13, 16, 0));
}

std::vector<float> Interpolate(const std::vector<double>& x, const std::vector<float>& y,
                               const std::vector<double>& queries) {
    std::vector<float> values(queries.size(), -1);
    DSP_InterpolateLinear(x, y, queries, values);
    return values;
}

TEST(Interpolation, FollowsTheCurveInAnyOrderAndStaysLevelBeyondIt) {
    EXPECT_THAT(Interpolate({0, 10, 20}, {1, 11, -9}, {-5, 0, 5, 10, 15, 20, 25, 5, 15, kNaN, 5}),
                ElementsAre(1, 1, 6, 11, 1, -9, -9, 6, 1, 1, 6));
    EXPECT_THAT(Interpolate({0, 10, 10, 20}, {0, 1, 5, 7}, {10, 15}), ElementsAre(1, 6));
    EXPECT_THAT(Interpolate({3}, {8}, {0, 3, 9}), ElementsAre(8, 8, 8));
    EXPECT_THAT(Interpolate({}, {}, {1}), ElementsAre(0));
}

TEST(Smoothing, SmoothsTheTailByEachMethod) {
    const struct {
        std::int32_t method;
        std::uint32_t start;
        std::uint32_t window_or_order;
        std::vector<float> trace;
        std::vector<float> expected;
    } cases[] = {
        {SmoothMethod_MovingAverage, 1, 3, {50, 0, 3, 6}, {50, 1.5F, 3, 4.5F}},
        {SmoothMethod_MovingAverage, 0, 2, {0, 2, 6}, {0, 1, 4}},
        {SmoothMethod_MovingAverage, 0, ~0U, {0, 3, 6}, {3, 3, 3}},
        {SmoothMethod_Median, 0, 3, {5, 1, 9, 2}, {1, 5, 2, 2}},
        {SmoothMethod_Polynomial, 0, 1, {0, 3, 0, 3}, {0.6F, 1.2F, 1.8F, 2.4F}},
        {SmoothMethod_Polynomial, 1, 2, {50, 4, 1, 0, 1, 4}, {50, 4, 1, 0, 1, 4}},
        {SmoothMethod_Median, 0, 0, {5, 1}, {5, 1}},
        {SmoothMethod_Polynomial, 2, 3, {5, 1}, {5, 1}},
        {3, 0, 3, {5, 1}, {5, 1}},
    };
    for (auto [method, start, size, trace, expected] : cases) {
        EXPECT_EQ(::DSP_TraceSmooth(trace.data(), static_cast<std::uint32_t>(trace.size()), method, start,
                                    size, size),
                  RC_Ok);
        EXPECT_THAT(trace, AllNear(expected, 1e-5F));
    }
}

TEST(Smoothing, AFitThatCannotBeMadeLeavesTheTrace) {
    std::vector<float> trace(1000);
    std::iota(trace.begin(), trace.end(), 0.0F);
    const std::vector<float> original = trace;
    for (const std::uint32_t order : {999U, 1000U, ~0U}) {
        EXPECT_EQ(::DSP_TraceSmooth(trace.data(), 1000, SmoothMethod_Polynomial, 0, 0, order), RC_Failed);
    }
    EXPECT_EQ(trace, original);
}

}  // namespace
}  // namespace vexo::test
