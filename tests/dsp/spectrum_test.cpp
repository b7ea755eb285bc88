#include "dsp/spectrum.hpp"

#include <algorithm>
#include <tuple>

#include "dsp/detector.hpp"
#include "tests/harness/allocations.hpp"
#include "tests/harness/signals.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;

// A tone of 0.1 V into 50 ohms.
constexpr double kToneVolts = 0.1;
constexpr double kToneDbm = -6.9897;

auto Fields(const DSP_FFT_Config& c) {
    return std::tuple(c.FFTSize, c.SamplePts, c.WindowType, c.TraceDetector, c.DetectionRatio, c.Intercept,
                      c.Calibration);
}

class SpectrumTest : public DspHandleTest {
protected:
    DSP_FFT_Config Configure(DSP_FFT_Config config) {
        std::uint32_t points = 0;
        EXPECT_EQ(::DSP_FFT_Configuration(&dsp_, &config, &config, &points, &rbw_ratio_), RC_Ok);
        frequencies_.resize(points);
        levels_.resize(points);
        return config;
    }

    std::int32_t Convert(const IQStream& stream) {
        return ::DSP_FFT_IQSToSpectrum(&dsp_, &stream, frequencies_.data(), levels_.data());
    }

    // Measures a tone at kToneDbm, and returns the point at which it peaks.
    template <typename Value>
    std::ptrdiff_t Measure(double frequency, double amplitude, std::size_t count) {
        auto values = IqTone<Value>(frequency, amplitude, count);
        IQStream stream = StreamOf(values, 1e6);
        stream.SampleScale = static_cast<float>(kToneVolts / amplitude);
        stream.Profile.CenterFreq = 1e9;
        EXPECT_EQ(Convert(stream), RC_Ok);
        return std::ranges::max_element(levels_) - levels_.begin();
    }

    double rbw_ratio_ = 0;
    std::vector<double> frequencies_;
    std::vector<float> levels_;
};

TEST_F(SpectrumTest, ConfigurationHoldsEachFieldToItsRange) {
    DSP_FFT_Config defaults{.Calibration = 1};
    ASSERT_EQ(::DSP_FFT_DeInit(&defaults), RC_Ok);
    const struct {
        DSP_FFT_Config requested;
        DSP_FFT_Config applied;
        std::size_t points;
        double rbw_ratio;
    } cases[] = {
        {defaults, {2048, 2048, 0, 2, 1, 1, 0}, 2048, 3.77 / 2048},
        {{10, 5'000'000, 4, 7, 0, 2, 9}, {16, 4'194'304, 0, 2, 1, 1, 9}, 16, 3.77 / 16},
        {{1024, 0, 1, 4, 3, 0.05F}, {1024, 16, 1, 4, 3, 0.1F}, 35, 1.976 / 16},
        {{1024, 1024, 0, 5, 8, kNaN}, {1024, 1024, 0, 5, 1, 0.1F}, 103, 3.77 / 1024},
        {{64, 64, 0, 2, 1, 0.2F}, {64, 64, 0, 2, 1, 1}, 64, 3.77 / 64},
        {{64, 64, 0, 2, ~0U, 0.5F}, {64, 64, 0, 2, 1, 1}, 64, 3.77 / 64},
    };
    for (const auto& [requested, applied, points, rbw_ratio] : cases) {
        EXPECT_EQ(Fields(Configure(requested)), Fields(applied));
        EXPECT_EQ(levels_.size(), points);
        EXPECT_DOUBLE_EQ(rbw_ratio_, rbw_ratio);
    }
}

TEST_F(SpectrumTest, ToneReadsItsLevelInEveryFormat) {
    Configure(kDefaultFftConfig);
    EXPECT_NEAR(levels_[Measure<std::int8_t>(0.1, 120, 2048)], kToneDbm, 0.03);
    EXPECT_NEAR(levels_[Measure<std::int16_t>(-0.2345, 3e4, 2048)], kToneDbm, 0.015);
    EXPECT_NEAR(levels_[Measure<std::int32_t>(100.5 / 2048, 2e9, 2048)], kToneDbm, 0.015);

    Configure({2048, 2048, WindowType_BlackmanNuttall, TraceDetector_Max, 1, 1});
    ASSERT_EQ(Measure<float>(-100.0 / 2048, 0.5, 2048), 1024 - 100);
    EXPECT_NEAR(levels_[1024 - 100], kToneDbm + 0.04, 0.002);
    EXPECT_LT(levels_[1024 + 100], kToneDbm - 120);
}

// In every format: a block of zeros has no power in any bin and reads at the floor of 20 log10 of the least
// magnitude a float holds; one sample at the middle of the window puts its own amplitude into every bin.
TEST_F(SpectrumTest, AQuietBlockReadsAtTheFloorBesideAnImpulseAtItsAmplitude) {
    constexpr std::size_t kPairs = 2048;
    constexpr float kScale = 1e-3F;
    // Flat-top: coherent gain 0.21557895, and 20 log10 of the window's middle coefficient is about 3e-8 dB.
    const double correction_db = 20 * std::log10(kPairs * 0.21557895) - 10 * std::log10(20.0);
    const double floor_db = 20 * std::log10(double{std::numeric_limits<float>::min()}) - correction_db +
                            20 * std::log10(double{kScale});
    const double impulse_db = 20 * std::log10(100 * double{kScale}) - correction_db;
    Configure(kDefaultFftConfig);
    ASSERT_EQ(levels_.size(), kPairs);

    const auto expect = [&]<typename Value>(Value) {
        SCOPED_TRACE(sizeof(Value));
        std::vector<Value> values(2 * kPairs);
        IQStream stream = StreamOf(values, 1e6);
        stream.SampleScale = kScale;
        ASSERT_EQ(Convert(stream), RC_Ok);
        EXPECT_THAT(levels_, testing::Each(testing::FloatNear(static_cast<float>(floor_db), 1e-3F)));

        values[kPairs] = 100;  // the in-phase part of the middle pair
        ASSERT_EQ(Convert(stream), RC_Ok);
        EXPECT_THAT(levels_, testing::Each(testing::FloatNear(static_cast<float>(impulse_db), 1e-3F)));
    };
    expect(std::int8_t{});
    expect(std::int16_t{});
    expect(std::int32_t{});
    expect(float{});
}

// A scale of 0 makes any block a quiet one. A scale that would give levels of no number gives none.
TEST_F(SpectrumTest, AScaleOf0MakesABlockQuietAndOneOfNoNumberIsRefused) {
    const double correction_db = 20 * std::log10(2048 * 0.21557895) - 10 * std::log10(20.0);
    const auto floor_db =
        static_cast<float>(20 * std::log10(double{std::numeric_limits<float>::min()}) - correction_db);
    Configure(kDefaultFftConfig);
    auto values = IqTone<std::int16_t>(0.1, 1e4, 2048);
    IQStream stream = StreamOf(values, 1e6);
    stream.SampleScale = 0;
    ASSERT_EQ(Convert(stream), RC_Ok);
    EXPECT_THAT(levels_, testing::Each(testing::FloatNear(floor_db, 1e-3F)));

    for (const float scale : {-1e-3F, kNaN, INFINITY}) {
        stream.SampleScale = scale;
        std::ranges::fill(levels_, 7.0F);
        EXPECT_EQ(Convert(stream), RC_Failed) << scale;
        EXPECT_THAT(levels_, testing::Each(7.0F));
    }
    stream.SampleScale = 1e-5F;
    ASSERT_EQ(Convert(stream), RC_Ok);
    EXPECT_NEAR(std::ranges::max(levels_), kToneDbm, 0.02);
}

// Float samples are the host's own, and may be no number: such a block has no spectrum, wherever the sample
// stands. A tone of the same samples beside them reads as ever.
TEST_F(SpectrumTest, FloatSamplesThatAreNoNumberGiveNoSpectrum) {
    Configure(kDefaultFftConfig);
    auto tone = IqTone<float>(0.1, 1, 2048);
    IQStream stream = StreamOf(tone, 1e6);
    stream.SampleScale = static_cast<float>(kToneVolts);
    ASSERT_EQ(Convert(stream), RC_Ok);
    EXPECT_NEAR(std::ranges::max(levels_), kToneDbm, 0.02);

    for (const std::size_t value : {std::size_t{0}, tone.size() - 1}) {
        for (const float lie : {kNaN, INFINITY, 1e30F}) {
            auto values = tone;
            values[value] = lie;
            IQStream lying = StreamOf(values, 1e6);
            lying.SampleScale = stream.SampleScale;
            EXPECT_EQ(Convert(lying), RC_Failed) << value << " " << lie;
        }
    }
}

TEST_F(SpectrumTest, ShortBlocksArePaddedAndLongOnesCut) {
    for (const std::uint32_t sample_points : {250U, 9000U}) {
        Configure({1000, sample_points, WindowType_FlatTop, TraceDetector_Max, 1, 1});
        // A transform in place leaves the first block's bins where the second needs zeros.
        Measure<float>(0.3, 1, std::min(sample_points, 1000U));
        Measure<float>(-0.1, 1, std::min(sample_points, 1000U));
        EXPECT_NEAR(levels_[400], kToneDbm, 0.002);
        EXPECT_LT(levels_[800], kToneDbm - 85);
    }
}

TEST_F(SpectrumTest, AxisSpansTheKeptBandFromEndToEnd) {
    Configure({1024, 1024, WindowType_BlackmanNuttall, TraceDetector_Max, 5, 0.25F});
    ASSERT_EQ(levels_.size(), 52U);
    EXPECT_EQ(Measure<float>(34.0 / 1024, 1, 1024), (128 + 34) / 5);
    EXPECT_EQ(frequencies_.front(), 1e9 - 125e3);
    EXPECT_NEAR(frequencies_.back(), 1e9 + 125e3, 1e-4);
}

TEST_F(SpectrumTest, MagnitudesLieOnBinCentres) {
    SpectrumConverter converter({2048, 2048, WindowType_FlatTop, TraceDetector_Max, 1, 1001.0F / 2048});
    EXPECT_NEAR(converter.LevelCorrectionDb(), 39.8884, 1e-4);
    ASSERT_EQ(converter.TracePoints(), 1001U);
    auto values = IqTone<std::int16_t>(-300.0 / 2048, 1e4, 2048);
    IQStream stream = StreamOf(values, 2048e3);
    stream.SampleScale = 1e-5F;
    stream.Profile.CenterFreq = 1e9;

    std::vector<double> frequencies(1001);
    std::vector<float> magnitudes(1001);
    EXPECT_EQ(CountAllocations([&] { converter.DSP_FFT_IQSToMagnitude(stream, frequencies, magnitudes); }),
              0U);
    EXPECT_EQ(frequencies[200], 1e9 - 300e3);
    EXPECT_NEAR(20 * std::log10(magnitudes[200]) - converter.LevelCorrectionDb(), kToneDbm, 0.002);
    EXPECT_NEAR(magnitudes[197] / magnitudes[203], 1, 1e-3);
}

TEST_F(SpectrumTest, NeedsAConfigurationAndSamplesButNoMemory) {
    auto values = IqTone<float>(0.1, 1, 2048);
    IQStream stream = StreamOf(values);
    frequencies_.resize(1);
    levels_.resize(1);
    EXPECT_EQ(Convert(stream), RC_Failed);

    Configure(kDefaultFftConfig);
    EXPECT_EQ(CountAllocations([&] { Convert(stream); }), 0U);
    // A format that holds no samples is read as a quiet block.
    stream.Profile.DataFormat = 3;
    EXPECT_EQ(Convert(stream), RC_Ok);
    EXPECT_THAT(levels_, testing::Each(testing::AllOf(testing::Lt(-700), testing::Gt(-800))));
    stream.IQSampleData = nullptr;
    EXPECT_EQ(Convert(stream), RC_Failed);
}

TEST(Detector, ReducesFullRunsAndTheShortLastOne) {
    const std::vector<float> bins{1, 7, 3, 5, 8, 2, 4, 6, 9, 0};
    const std::pair<std::uint32_t, std::vector<float>> cases[] = {
        {TraceDetector_Auto, {7, 8, 9}}, {TraceDetector_Sample, {3, 4, 0}},  {TraceDetector_Max, {7, 8, 9}},
        {TraceDetector_Min, {1, 2, 0}},  {TraceDetector_Mean, {4, 5, 4.5F}}, {TraceDetector_Bypass, bins}};
    for (const auto& [detector, expected] : cases) {
        std::vector<float> work = bins;
        work.resize(DSP_ApplySpectrumDetector(work, 4, detector).size());
        EXPECT_EQ(work, expected) << "detector " << detector;
    }
}

TEST(Window, CoefficientsArePeriodic) {
    const std::pair<std::uint32_t, std::vector<double>> cases[] = {
        {WindowType_FlatTop, {-0.000421051, -0.05473684, 1.000000003, -0.05473684}},
        {WindowType_BlackmanNuttall, {0.000216106, 0.135204822, 0.595662144, 0.135204822}},
        {WindowType_Hann, {0, 0.5, 1, 0.5}},
        {2, {1, 1, 1, 1}}};
    for (const auto& [type, expected] : cases) {
        std::vector<double> window(4);
        ::DSP_GetWindowCoefficient(type, 4, window.data());
        ::DSP_GetWindowCoefficient(5, -1, window.data());
        EXPECT_THAT(window, testing::Pointwise(testing::DoubleNear(2e-8), expected)) << "type " << type;
    }
}

TEST(Window, WeightsSignedPairsAndSkipsUnknownFormats) {
    const std::int8_t samples[] = {-128, 127, 10, -20};
    const double window[] = {0.5, 2};
    double out[4] = {};
    ::DSP_Windowing(3, samples, window, 2, out);
    EXPECT_THAT(out, testing::Each(0));
    ::DSP_Windowing(IQDataFormat_Int8, samples, window, 2, out);
    EXPECT_THAT(out, ElementsAre(-64, 63.5, 20, -40));
}

}  // namespace
}  // namespace vexo::test
