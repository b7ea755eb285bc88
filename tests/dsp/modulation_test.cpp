#include "tests/harness/signals.hpp"
#include "vexo/asd.h"

namespace vexo::test {
namespace {

using testing::Each;
using testing::ElementsAre;

class ModulationTest : public testing::Test {
protected:
    void SetUp() override {
        ::ASD_Open(&asd_);
        ASSERT_NE(asd_, nullptr);
    }

    void TearDown() override { ::ASD_Close(&asd_); }

    void Resize(std::int32_t count) {
        count_ = count;
        signal_.assign(count, -1);
        i_.assign(count, -1);
        q_.assign(count, -1);
    }

    // At a quarter of the sample rate.
    std::vector<float> Wave(std::uint32_t type, std::int32_t reset, std::int32_t count) {
        Resize(count);
        EXPECT_EQ(::ASD_GenerateSignalWaveform(&asd_, type, 1, 4, reset, signal_.data(), &count_), RC_Ok);
        return signal_;
    }

    // Runs a modulator, and returns its output as IQ pairs.
    template <typename Profile>
    std::vector<std::int16_t> Modulate(auto generate, const Profile& profile, std::int32_t count) {
        Resize(count);
        EXPECT_EQ(generate(&asd_, &profile, signal_.data(), i_.data(), q_.data(), &count_), RC_Ok);
        std::vector<std::int16_t> pairs;
        for (std::int32_t k = 0; k < count; ++k) pairs.insert(pairs.end(), {i_[k], q_[k]});
        return pairs;
    }

    std::vector<float> ScaledSignal(float factor) const {
        std::vector<float> scaled = signal_;
        for (float& value : scaled) value *= factor;
        return scaled;
    }

    AsdState* asd_ = nullptr;
    std::int32_t count_ = 0;
    std::vector<float> signal_;
    std::vector<std::int16_t> i_;
    std::vector<std::int16_t> q_;
};

TEST_F(ModulationTest, WaveformsContinueUntilAReset) {
    EXPECT_THAT(Wave(WaveType_Sine, 0, 3), AllNear({0, 1, 0}, 1e-7F));
    EXPECT_THAT(Wave(4, 0, 2), Each(0));
    EXPECT_THAT(Wave(WaveType_Cosine, 2, 3), AllNear({0, 1, 0}, 1e-7F));
    EXPECT_THAT(Wave(WaveType_Sawtooth, 1, 6), ElementsAre(0, 0.25, -0.5, -0.25, 0, 0.25));
    EXPECT_THAT(Wave(WaveType_Triangle, 1, 4), ElementsAre(0, 0.25, 0.5, 0.25));
    EXPECT_THAT(Wave(WaveType_Triangle, 0, 5), ElementsAre(0, -0.25, -0.5, -0.25, 0));

    count_ = -1;
    EXPECT_EQ(::ASD_GenerateSignalWaveform(&asd_, 4, 1, 4, 0, signal_.data(), &count_), RC_Ok);
    EXPECT_EQ(signal_[1], -0.25);
}

TEST_F(ModulationTest, AmSurvivesARoundTrip) {
    auto pairs =
        Modulate(::ASD_GenerateAMWaveform,
                 ASD_AMProfile{1030, 0.4, 48e3, 30000, 1, WaveType_Sine, AMMode_DoubleSideband, 1}, 1000);
    EXPECT_EQ(i_[0], 15000);
    EXPECT_THAT(q_, Each(0));
    IQStream stream = StreamOf(pairs);
    stream.SampleScale = 1e-4F;
    std::vector<float> out(1000);
    ASSERT_EQ(::ASD_Demodulate_AM(&stream, out.data()), RC_Ok);
    EXPECT_THAT(out, AllNear(ScaledSignal(0.4F), 2e-4F));

    stream.SampleScale = 0;
    ASSERT_EQ(::ASD_Demodulate_AM(&stream, out.data()), RC_Ok);
    EXPECT_THAT(out, Each(0));
}

TEST_F(ModulationTest, AmPlacesTheSignalByModeAndClips) {
    // Two samples of the signal, at 0 and at 30 degrees.
    const auto generate = [&](std::uint32_t type, std::uint32_t mode, std::uint32_t carrier, double depth) {
        const auto pairs =
            Modulate(::ASD_GenerateAMWaveform, ASD_AMProfile{1, depth, 12, 2001, 1, type, mode, carrier}, 2);
        return std::vector<float>(pairs.begin(), pairs.end());
    };
    EXPECT_THAT(generate(WaveType_Cosine, AMMode_DoubleSideband, 0, 0.5), ElementsAre(1000, 0, 866, 0));
    EXPECT_THAT(generate(WaveType_Cosine, AMMode_DoubleSideband, 1, 40), ElementsAre(32767, 0, 32767, 0));
    EXPECT_THAT(generate(WaveType_Quadrature, AMMode_LowerSideband, 0, 0.5), AllNear({0, 1000, 500, 866}, 2));
    EXPECT_THAT(generate(WaveType_Quadrature, AMMode_UpperSideband, 1, 0.5),
                AllNear({1500, 1000, 1433, 1250}, 2));
    EXPECT_THAT(generate(WaveType_Cosine, 3, 1, 0.5), Each(-1));
    EXPECT_EQ(signal_[0], 1);
}

TEST_F(ModulationTest, FmSurvivesARoundTripAcrossBlocks) {
    std::vector<float> out(250);
    double mean_hz = 1;
    for (const bool reset : {true, false}) {
        auto pairs = Modulate(::ASD_GenerateFMWaveform,
                              ASD_FMProfile{1030, 5e3, 48e3, 30000, reset, WaveType_Sine}, 250);
        const IQStream stream = StreamOf(pairs, 48e3);
        ASSERT_EQ(::ASD_Demodulate_FM(&asd_, &stream, reset, out.data(), &mean_hz), RC_Ok);
        EXPECT_THAT(out, AllNear(ScaledSignal(5e3F), 1));
    }
}

TEST_F(ModulationTest, FmMeanLeavesOutTheSampleAfterAReset) {
    auto pairs = IqTone<float>(-0.1, 1, 4);
    IQStream stream = StreamOf(pairs, 1e3);
    float out[4] = {};
    double mean_hz = 1;
    ASSERT_EQ(::ASD_Demodulate_FM(&asd_, &stream, 1, out, &mean_hz), RC_Ok);
    EXPECT_NEAR(mean_hz, -100, 1e-4);
    for (const std::uint32_t count : {1U, 0U}) {
        stream.StreamInfo.SamplesPerPacket = count;
        ASSERT_EQ(::ASD_Demodulate_FM(&asd_, &stream, 1, out, &mean_hz), RC_Ok);
        EXPECT_EQ(mean_hz, 0);
    }
    stream.Profile.DataFormat = 3;
    EXPECT_EQ(::ASD_Demodulate_FM(&asd_, &stream, 1, out, &mean_hz), -8);
}

TEST_F(ModulationTest, PulsesAreOnAtTheStartOfEachPeriod) {
    const auto generate = [&](std::int32_t reset, std::int32_t count) {
        const ASD_PulseProfile profile{1, 5, 20, 0.3, -1005, reset};
        Resize(count);
        EXPECT_EQ(::ASD_GeneratePulseWaveform(&asd_, &profile, i_.data(), q_.data(), &count_), RC_Ok);
        EXPECT_EQ(i_, q_);
        return i_;
    };
    EXPECT_THAT(generate(0, 3), ElementsAre(-1005, -1005, -100));
    // The step is rounded down, so the period ends just after its fifth sample.
    EXPECT_THAT(generate(0, 5), ElementsAre(-100, -100, -100, -1005, -100));
    EXPECT_THAT(generate(1, 1), ElementsAre(-1005));
}

}  // namespace
}  // namespace vexo::test
