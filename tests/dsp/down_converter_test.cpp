#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "dsp/angles.hpp"
#include "dsp/ddc/mixer.hpp"
#include "tests/harness/allocations.hpp"
#include "tests/harness/signals.hpp"
#include "vexo/dsp.h"

namespace vexo::test {
namespace {

constexpr double kRateHz = 50e6;

template <typename Value>
std::vector<Value> Tone(double frequency_hz, double amplitude, std::size_t count) {
    return IqTone<Value>(frequency_hz / kRateHz, amplitude, count);
}

template <typename Value>
IQStream Block(std::vector<Value>& values) {
    IQStream stream = StreamOf(values, kRateHz);
    stream.Profile.Decimation = 2;
    return stream;
}

class DownConverterTest : public DspHandleTest {
protected:
    std::int32_t Configure(double offset_hz, float factor) {
        config_ = {offset_hz, kRateHz, factor, 16242};
        return ::DSP_DDC_Configuration(&dsp_, &config_, &config_);
    }

    std::vector<Sample> Execute(const IQStream& in) {
        EXPECT_EQ(::DSP_DDC_Execute(&dsp_, &in, &out_), RC_Ok);
        const auto* samples = static_cast<const Sample*>(out_.IQSampleData);
        return {samples, samples + out_.StreamInfo.SamplesPerPacket};
    }

    DSP_DDC_Config config_{};
    IQStream out_{};
};

TEST(Mixer, PhaseStepFollowsTheSinglePrecisionAngle) {
    EXPECT_EQ(PhaseStep(1e6, 50e6), 85899350U);
    EXPECT_EQ(PhaseStep(-1e6, 50e6), 4209067946U);
    EXPECT_EQ(PhaseStep(1e3, 125e6), 34359U);
    EXPECT_NEAR(PhaseStep(25e6, 50e6), 0x1p31, 256);
    EXPECT_NEAR(PhaseStep(-49e6, 50e6), 85899346, 256);
}

TEST_F(DownConverterTest, DefaultsLeaveTheFactor) {
    config_.DecimateFactor = 7;
    EXPECT_EQ(::DSP_DDC_DeInit(&config_), RC_Ok);
    EXPECT_EQ(config_.OffsetFreq, 1e6);
    EXPECT_EQ(config_.SampleRate, 5e7);
    EXPECT_EQ(config_.DecimateFactor, 7);
    EXPECT_EQ(config_.SamplePoints, 16242U);
}

TEST_F(DownConverterTest, ReportsTheFactorAndTheBlockLength) {
    const struct {
        float factor, applied;
        std::uint64_t points;
        std::int32_t status;
    } cases[] = {{1, 1, 16242, RC_DecimationFactorInvalid},
                 {kNaN, 1, 16242, RC_DecimationFactorInvalid},
                 {1.5, 1.5, 10828, RC_Ok},
                 {3, 3, 5414, RC_Ok},
                 {8, 8, 2031, RC_Ok},
                 {10, 10, 1625, RC_Ok},
                 {100, 100, 163, RC_Ok},
                 {65536, 65536, 1, RC_Ok},
                 {100000, 65536, 1, RC_DecimationFactorInvalid}};
    for (const auto& [factor, applied, points, status] : cases) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(Configure(1e6, factor), status);
        EXPECT_EQ(config_.DecimateFactor, applied);
        EXPECT_EQ(config_.SamplePoints, points);
    }
}

TEST_F(DownConverterTest, RefusesAnOffsetOrARateThatIsNotFiniteAndKeepsTheSetupBefore) {
    ASSERT_EQ(Configure(0, 8), RC_Ok);
    for (const double value : {double{NAN}, double{INFINITY}, -double{INFINITY}}) {
        for (double DSP_DDC_Config::*const field :
             {&DSP_DDC_Config::OffsetFreq, &DSP_DDC_Config::SampleRate}) {
            DSP_DDC_Config in{1e6, kRateHz, 2, 16242};
            in.*field = value;
            DSP_DDC_Config out{7, 7, 7, 7};
            EXPECT_EQ(::DSP_DDC_Configuration(&dsp_, &in, &out), RC_InvalidConfiguration) << value;
            EXPECT_EQ(std::tuple(out.OffsetFreq, out.SampleRate, out.SamplePoints), std::tuple(7, 7, 7U));
        }
    }
    // Still a factor of 8, not the 2 that was refused: 16242 pairs give about 2030.
    std::vector<std::int16_t> values = Tone<std::int16_t>(0, 1000, 16242);
    EXPECT_NEAR(static_cast<double>(Execute(Block(values)).size()), 16242.0 / 8, 1);
}

TEST_F(DownConverterTest, MixerAgreesWithAPlainOneToTheBit) {
    auto values = Tone<std::int8_t>(3.3e6, 127, 2503);
    Configure(-7.654321e6, 1);
    const auto mixed = Execute(Block(values));
    ASSERT_EQ(mixed.size(), 2503U);
    for (std::uint32_t k = 0; k < mixed.size(); ++k) {
        const double angle = (k * PhaseStep(-7.654321e6, kRateHz) >> 14) * kTwoPi / 262144;
        const auto cosine = static_cast<float>(std::cos(angle));
        const auto sine = static_cast<float>(std::sin(angle));
        const float i = values[2 * k];
        const float q = values[2 * k + 1];
        ASSERT_EQ(mixed[k], Sample(i * sine + q * cosine, q * sine - i * cosine)) << "sample " << k;
    }
}

TEST_F(DownConverterTest, KeepsAToneInTheBandAndRemovesOneOutside) {
    constexpr double kOffsetHz = 6.1e6;
    for (const float factor : {2.0F, 10.0F, 64.0F, 256.0F}) {
        SCOPED_TRACE(factor);
        const double rate_hz = kRateHz / factor;
        const auto count = static_cast<std::size_t>(400 * factor);
        ASSERT_EQ(Configure(kOffsetHz, factor), RC_Ok);

        auto wanted = Tone<std::int16_t>(0.3 * rate_hz - kOffsetHz, 30000, count);
        const auto kept = Execute(Block(wanted));
        ASSERT_EQ(kept.size(), 400U);
        EXPECT_NEAR(std::abs(kept[399]), 30000, 300);
        EXPECT_NEAR(std::arg(kept[399] / kept[398]), 0.3 * kTwoPi, 0.02);

        auto unwanted = Tone<std::int16_t>(0.9 * rate_hz - kOffsetHz, 30000, count);
        EXPECT_LT(std::abs(Execute(Block(unwanted)).back()), 1);
    }
}

TEST_F(DownConverterTest, MixedInt32SamplesDoNotWrapInTheCic) {
    auto values = Tone<std::int32_t>(-1e6, 2e9, 110 * 1024);
    ASSERT_EQ(Configure(1e6, 1024), RC_Ok);
    EXPECT_NEAR(std::abs(Execute(Block(values)).back()), 2e9, 2e7);
}

TEST_F(DownConverterTest, AnyCutOfTheStreamGivesTheSameOutput) {
    auto values = Tone<float>(-0.99e6, 20000, 30000);
    const IQStream whole = Block(values);
    for (const float factor : {1.5F, 2.0F, 20.0F, 64.0F, 512.0F}) {
        SCOPED_TRACE(factor);
        ASSERT_EQ(Configure(1e6, factor), RC_Ok);
        const auto expected = Execute(whole);
        ASSERT_EQ(::DSP_DDC_Reset(&dsp_), RC_Ok);

        constexpr std::uint32_t kLengths[] = {1, 1, 0, 3, 1, 17, 2049, 1, 500, 4100};
        std::vector<Sample> joined;
        for (std::uint32_t done = 0, cut = 0; done < whole.StreamInfo.SamplesPerPacket; ++cut) {
            IQStream piece = whole;
            piece.IQSampleData = &values[2 * done];
            piece.StreamInfo.SamplesPerPacket =
                std::min(kLengths[cut % std::size(kLengths)], whole.StreamInfo.SamplesPerPacket - done);
            done += piece.StreamInfo.SamplesPerPacket;
            for (const Sample sample : Execute(piece)) joined.push_back(sample);
        }
        EXPECT_TRUE(joined == expected);
    }
}

TEST_F(DownConverterTest, DescribesItsOutput) {
    auto values = Tone<std::int16_t>(0, 100, 1000);
    IQStream stream = Block(values);
    stream.SampleScale = 0.25;

    Configure(0, 1);
    ASSERT_EQ(::DSP_DDC_Execute(&dsp_, &stream, &out_), RC_Ok);
    EXPECT_EQ(out_.IQSampleData, values.data());
    EXPECT_EQ(out_.Profile.DataFormat, IQDataFormat_Int16);

    Configure(0, 10);
    ASSERT_EQ(::DSP_DDC_Execute(&dsp_, &stream, &stream), RC_Ok);
    EXPECT_EQ(stream.Profile.DataFormat, IQDataFormat_Float);
    EXPECT_EQ(stream.Profile.Decimation, 20U);
    EXPECT_EQ(stream.StreamInfo.SampleRate, double{0.8F} * kRateHz / 8);
    EXPECT_EQ(stream.StreamInfo.Bandwidth, 0.8 * stream.StreamInfo.SampleRate);
    EXPECT_EQ(stream.StreamInfo.SamplesPerPacket, 100U);
    EXPECT_EQ(stream.StreamInfo.BytesPerPacket, 800U);
    EXPECT_EQ(stream.SampleScale, 0.25);
}

TEST_F(DownConverterTest, RefusesWhatItCannotRead) {
    auto values = Tone<std::int16_t>(0, 100, 16);
    const IQStream good = Block(values);
    IQStream unknown_format = good;
    unknown_format.Profile.DataFormat = 3;
    IQStream no_data = good;
    no_data.IQSampleData = nullptr;

    EXPECT_EQ(::DSP_DDC_Execute(&dsp_, &good, &out_), RC_Failed);
    // The mixer, the bank and the resampler, each as the only stage.
    for (const auto& [offset_hz, factor] : {std::pair{1e6, 1.0F}, {0, 2.0F}, {0, 1.5F}}) {
        Configure(offset_hz, factor);
        EXPECT_EQ(::DSP_DDC_Execute(&dsp_, &unknown_format, &out_), RC_SampleFormatInvalid);
        EXPECT_EQ(::DSP_DDC_Execute(&dsp_, &no_data, &out_), RC_Failed);
    }
}

TEST_F(DownConverterTest, AllocatesNothingAfterTheFirstBlock) {
    auto values = Tone<std::int16_t>(0, 100, 1623);
    const IQStream stream = Block(values);
    for (const float factor : {10.0F, 3000.0F}) {
        Configure(1e6, factor);
        Execute(stream);
        const auto run = [&] {
            for (int block = 0; block < 20; ++block) ::DSP_DDC_Execute(&dsp_, &stream, &out_);
        };
        EXPECT_EQ(CountAllocations(run), 0U);
    }
}

}  // namespace
}  // namespace vexo::test
