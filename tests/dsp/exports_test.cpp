// The signal-processing exports at the C boundary.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexo::test
