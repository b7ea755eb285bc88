// The signal-processing exports at the C boundary: handles after they are closed, and empty arrays.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "vexo/analysis.h"
#include "vexo/asd.h"
#include "vexo/dsp.h"

namespace vexo::test {
namespace {

TEST(Handles, AClosedSlotIsEmptySoThatClosingAgainOrUsingItIsRefused) {
    DspState* dsp = nullptr;
    ASSERT_EQ(::DSP_Open(&dsp), RC_Ok);
    ASSERT_EQ(::DSP_Close(&dsp), RC_Ok);
    EXPECT_EQ(dsp, nullptr);
    EXPECT_EQ(::DSP_Close(&dsp), RC_Failed);
    DSP_FFT_Config fft{};
    ASSERT_EQ(::DSP_FFT_DeInit(&fft), RC_Ok);
    std::uint32_t trace_points = 0;
    double rbw_ratio = 0;
    EXPECT_EQ(::DSP_FFT_Configuration(&dsp, &fft, &fft, &trace_points, &rbw_ratio), RC_Failed);
    EXPECT_EQ(::DSP_DDC_Reset(&dsp), RC_Failed);
    DSP_LPF_Config lpf{};
    ::DSP_LPF_DeInit(&lpf);
    ::DSP_LPF_Configuration(&dsp, &lpf, &lpf);
    ::DSP_LPF_Reset(&dsp);

    AsdState* asd = nullptr;
    ::ASD_Open(&asd);
    ASSERT_NE(asd, nullptr);
    ::ASD_Close(&asd);
    EXPECT_EQ(asd, nullptr);
    ::ASD_Close(&asd);
    float wave[4] = {};
    const std::int32_t count = 4;
    EXPECT_EQ(::ASD_GenerateSignalWaveform(&asd, WaveType_Sine, 1, 4, 1, wave, &count), RC_Failed);
}

// What a call leaves besides its empty arrays: its status, and the bytes of what it was given to write.
struct Outcome {
    std::int32_t status = RC_Ok;
    std::vector<unsigned char> written;

    bool operator==(const Outcome&) const = default;
};

template <typename T>
std::vector<unsigned char> Bytes(const T& value) {
    std::vector<unsigned char> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A record that a call has not written yet.
template <typename T>
T Stale() {
    T value;
    std::memset(&value, 0x4D, sizeof value);
    return value;
}

// An array of no elements: at null, as an empty std::vector may give it, or in memory of its own.
class EmptyArray {
public:
    explicit EmptyArray(bool null) : null_(null) {}

    template <typename T>
    T* As() {
        return null_ ? nullptr : reinterpret_cast<T*>(storage_);
    }

private:
    bool null_;
    alignas(double) unsigned char storage_[8] = {};
};

struct Case {
    const char* name;
    std::function<Outcome(EmptyArray&)> call;
    Outcome expected;
};

TEST(EmptyArrays, MayBeNullInEveryExportThatTakesACount) {
    AsdState* asd = nullptr;
    ::ASD_Open(&asd);
    ASSERT_NE(asd, nullptr);
    const std::int32_t none = 0;
    const std::int32_t negative = -3;
    const auto block_of_none = [](EmptyArray& empty) {
        IQStream block{};
        block.IQSampleData = empty.As<std::int16_t>();
        block.Profile.DataFormat = IQDataFormat_Int16;
        block.StreamInfo.SampleRate = 48e3;
        return block;
    };

    const auto stale_result = [](auto record) { return Outcome{RC_Failed, Bytes(record)}; };
    const Case cases[] = {
        {"DSP_InterceptSpectrum",
         [](EmptyArray& empty) {
             std::uint32_t count = 77;
             ::DSP_InterceptSpectrum(0, 1e9, empty.As<double>(), empty.As<float>(), 0, empty.As<double>(),
                                     empty.As<float>(), &count);
             return Outcome{RC_Ok, Bytes(count)};
         },
         {RC_Ok, Bytes(std::uint32_t{0})}},
        {"DSP_TraceSmooth",
         [](EmptyArray& empty) {
             return Outcome{::DSP_TraceSmooth(empty.As<float>(), 0, SmoothMethod_Polynomial, 0, 3, 1), {}};
         },
         {RC_Ok, {}}},
        {"DSP_AudioAnalysis",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_AudioResult>();
             ::DSP_AudioAnalysis(empty.As<double>(), 0, 48e3, &result);
             return Outcome{RC_Ok, Bytes(result)};
         },
         {RC_Ok, Bytes(DSP_AudioResult{})}},
        {"DSP_TraceAnalysis_XdBBW",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_XdBResult>();
             const auto status =
                 ::DSP_TraceAnalysis_XdBBW(empty.As<double>(), empty.As<float>(), 0, 3, &result);
             return Outcome{status, Bytes(result)};
         },
         stale_result(Stale<DSP_XdBResult>())},
        {"DSP_TraceAnalysis_OBW",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_OBWResult>();
             const auto status =
                 ::DSP_TraceAnalysis_OBW(empty.As<double>(), empty.As<float>(), 0, 0.99F, &result);
             return Outcome{status, Bytes(result)};
         },
         stale_result(Stale<DSP_OBWResult>())},
        {"DSP_TraceAnalysis_ChannelPower",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_ChannelPowerResult>();
             const auto status = ::DSP_TraceAnalysis_ChannelPower(empty.As<double>(), empty.As<float>(), 0,
                                                                  1e6, 1e5, 1e3, &result);
             return Outcome{status, Bytes(result)};
         },
         stale_result(Stale<DSP_ChannelPowerResult>())},
        {"DSP_TraceAnalysis_ACPR",
         [](EmptyArray& empty) {
             const DSP_ACPRConfig config{1e3, 1e6, 1e5, 2e5, 0};
             return Outcome{::DSP_TraceAnalysis_ACPR(empty.As<double>(), empty.As<float>(), 0, &config,
                                                     empty.As<DSP_ACPRResult>()),
                            {}};
         },
         {RC_Failed, {}}},
        {"DSP_TraceAnalysis_IM3",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_IM3Result>();
             const auto status = ::DSP_TraceAnalysis_IM3(empty.As<double>(), empty.As<float>(), 0, &result);
             return Outcome{status, Bytes(result)};
         },
         stale_result(Stale<DSP_IM3Result>())},
        {"DSP_TraceAnalysis_IM2",
         [](EmptyArray& empty) {
             auto result = Stale<DSP_IM2Result>();
             const auto status = ::DSP_TraceAnalysis_IM2(empty.As<double>(), empty.As<float>(), 0, &result);
             return Outcome{status, Bytes(result)};
         },
         stale_result(Stale<DSP_IM2Result>())},
        {"DSP_TraceAnalysis_PhaseNoise",
         [](EmptyArray& empty) {
             auto carrier_hz = Stale<double>();
             const auto status =
                 ::DSP_TraceAnalysis_PhaseNoise(empty.As<double>(), empty.As<float>(), empty.As<double>(), 0,
                                                0, &carrier_hz, empty.As<float>());
             return Outcome{status, Bytes(carrier_hz)};
         },
         stale_result(Stale<double>())},
        {"DSP_Convolution",
         [](EmptyArray& empty) {
             const float b[] = {1, 2};
             float out[] = {7};
             ::DSP_Convolution(empty.As<float>(), b, 0, 2, out);
             return Outcome{RC_Ok, Bytes(out)};
         },
         {RC_Ok, Bytes(std::array{0.0F})}},
        {"ASD_GenerateSignalWaveform",
         [&](EmptyArray& empty) {
             return Outcome{
                 ::ASD_GenerateSignalWaveform(&asd, WaveType_Sine, 1, 4, 1, empty.As<float>(), &none), {}};
         },
         {RC_Ok, {}}},
        {"ASD_GenerateAMWaveform",
         [&](EmptyArray& empty) {
             const ASD_AMProfile profile{1e3, 0.5, 48e3, 1000, 1, WaveType_Sine, AMMode_DoubleSideband, 1};
             return Outcome{
                 ::ASD_GenerateAMWaveform(&asd, &profile, empty.As<float>(), empty.As<std::int16_t>(),
                                          empty.As<std::int16_t>(), &negative),
                 {}};
         },
         {RC_Ok, {}}},
        {"ASD_GenerateFMWaveform",
         [&](EmptyArray& empty) {
             const ASD_FMProfile profile{1e3, 5e3, 48e3, 1000, 1, WaveType_Sine};
             return Outcome{
                 ::ASD_GenerateFMWaveform(&asd, &profile, empty.As<float>(), empty.As<std::int16_t>(),
                                          empty.As<std::int16_t>(), &none),
                 {}};
         },
         {RC_Ok, {}}},
        {"ASD_GeneratePulseWaveform",
         [&](EmptyArray& empty) {
             const ASD_PulseProfile profile{1e3, 48e3, 20, 0.5, 1000, 1};
             return Outcome{::ASD_GeneratePulseWaveform(&asd, &profile, empty.As<std::int16_t>(),
                                                        empty.As<std::int16_t>(), &none),
                            {}};
         },
         {RC_Ok, {}}},
        {"ASD_Demodulate_FM",
         [&](EmptyArray& empty) {
             const IQStream block = block_of_none(empty);
             auto mean_hz = Stale<double>();
             const auto status = ::ASD_Demodulate_FM(&asd, &block, 1, empty.As<float>(), &mean_hz);
             return Outcome{status, Bytes(mean_hz)};
         },
         {RC_Ok, Bytes(0.0)}},
        {"ASD_Demodulate_AM",
         [&](EmptyArray& empty) {
             const IQStream block = block_of_none(empty);
             return Outcome{::ASD_Demodulate_AM(&block, empty.As<float>()), {}};
         },
         {RC_Ok, {}}},
    };
    for (const auto& [name, call, expected] : cases) {
        for (const bool null : {true, false}) {
            EmptyArray empty(null);
            EXPECT_EQ(call(empty), expected)
                << name << (null ? " with null arrays" : " with arrays of its own");
        }
    }
    ::ASD_Close(&asd);
}

}  // namespace
}  // namespace vexo::test
