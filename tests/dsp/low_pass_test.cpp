#include "dsp/low_pass.hpp"

#include <numeric>
#include <tuple>

#include "tests/harness/allocations.hpp"
#include "tests/harness/signals.hpp"

namespace vexo::test {
namespace {

auto Fields(const DSP_LPF_Config& c) {
    return std::tuple(c.Taps, c.CutOff, c.Attenuation, c.FractionalDelay, c.Points);
}

std::complex<float> LastSample(const IQStream& stream) {
    return static_cast<const std::complex<float>*>(
        stream.IQSampleData)[stream.StreamInfo.SamplesPerPacket - 1];
}

class LowPassTest : public DspHandleTest {
protected:
    DSP_LPF_Config Configure(DSP_LPF_Config config) {
        ::DSP_LPF_Configuration(&dsp_, &config, &config);
        return config;
    }

    std::vector<float> Filter(std::vector<float> values) {
        ::DSP_LPF_Execute_Real(&dsp_, values.data(), values.data());
        return values;
    }

    // The size of a tone once the filter has settled.
    template <typename Value>
    float Settled(double frequency, double amplitude) {
        auto values = IqTone<Value>(frequency, amplitude, 200);
        IQStream stream = StreamOf(values);
        stream.SampleScale = 0.5F;
        EXPECT_LE(CountAllocations([&] { ::DSP_LPF_Execute_Complex(&dsp_, &stream, &stream); }),
                  std::exchange(allocations_left_, 0));
        EXPECT_EQ(stream.Profile.DataFormat, IQDataFormat_Float);
        EXPECT_EQ(stream.SampleScale, 0.5F);
        return std::abs(LastSample(stream));
    }

    std::size_t allocations_left_ = 1;
};

TEST_F(LowPassTest, ConfigurationReplacesWhatIsOutOfRange) {
    DSP_LPF_Config defaults{};
    ::DSP_LPF_DeInit(&defaults);
    const std::pair<DSP_LPF_Config, DSP_LPF_Config> cases[] = {
        {defaults, {90, 0.25F, 120, 0, 16242}},
        {{0, 0.5F, 200, -0.5F, 7}, {1, 0.4F, 150, -0.4F, 7}},
        {{201, 0, 0, 0.5F, 0}, {200, 0.1F, 1, 0.4F, 0}},
        {{5, kNaN, kNaN, kNaN, 1}, {5, 0.1F, 1, -0.4F, 1}},
        {{5, 0.49F, 0.5F, 0.45F, 1}, {5, 0.49F, 0.5F, 0.45F, 1}}};
    for (const auto& [requested, applied] : cases) EXPECT_EQ(Fields(Configure(requested)), Fields(applied));
}

TEST_F(LowPassTest, EveryDesignHasUnityGainAtDc) {
    for (const int taps : {1, 2, 3, 4, 7, 90, 200}) {
        for (const float cut_off : {1e-30F, 0.01F, 0.4999F}) {
            for (const float attenuation : {1e-30F, 150.0F}) {
                for (const float delay : {-0.4999F, 0.0F, 0.4999F}) {
                    const auto config = Configure({taps, cut_off, attenuation, delay, 200});
                    EXPECT_NEAR(Filter(std::vector(200, 3.0F)).back(), 3, 1e-4)
                        << testing::PrintToString(Fields(config));
                }
            }
        }
    }
}

TEST_F(LowPassTest, PassesThePassBandAndRemovesTheStopBand) {
    Configure({90, 0.25F, 120, 0, 200});
    EXPECT_NEAR(Settled<std::int8_t>(0.125, 100), 100, 1);
    EXPECT_NEAR(Settled<std::int16_t>(-0.15, 3e4), 3e4, 1);
    EXPECT_NEAR(Settled<std::int32_t>(0.25, 2e9), 1e9, 1e6);
    EXPECT_LT(Settled<float>(-0.35, 1), 2e-6);
}

TEST_F(LowPassTest, CallsContinueEachOtherUntilAReset) {
    EXPECT_THAT(Filter({1, 2}), testing::ElementsAre(1, 2)) << "nothing happens before a configuration";
    Configure({2, 0.25F, 20, 0, 2});
    EXPECT_THAT(Filter({2, 4}), AllNear({1, 3}, 1e-6F));
    EXPECT_THAT(Filter({6, 8}), AllNear({5, 7}, 1e-6F));
    ::DSP_LPF_Reset(&dsp_);
    EXPECT_THAT(Filter({6, 8}), AllNear({3, 7}, 1e-6F));
}

TEST(GaussianFilter, IsSymmetricAndThreeDbDownAtItsCutOff) {
    EXPECT_EQ(Fields(LowPassFilter::DSP_LPF_ConfigureGaussian(0.01, 40, 5).Config()),
              Fields({61, 0.02F, 0, 0, 5}));
    auto filter = LowPassFilter::DSP_LPF_ConfigureGaussian(0.04, 90, 200);
    EXPECT_EQ(filter.Config().Taps, 90);

    std::vector<float> response(90);
    response[0] = 1;
    filter.DSP_LPF_Execute_Real(response, response);
    EXPECT_NEAR(std::accumulate(response.begin(), response.end(), 0.0), 1, 1e-6);
    EXPECT_EQ(response[43], response[45]);

    auto values = IqTone<float>(0.04, 1, 200);
    EXPECT_NEAR(std::norm(LastSample(filter.DSP_LPF_Execute_Complex(StreamOf(values)))), 0.5, 1e-4);
}

}  // namespace
}  // namespace vexo::test
