/*
 * Times the library's conversion of an IQ block to a spectrum against a plain FFT of the same
 * length. The row pairs ConvertToSpectrum with the shared TransformWithLiquid and is added during
 * static initialisation. Buffers and configuration are prepared before the loop, so an iteration
 * is a single conversion.
 */
#include <vector>

#include "bench/noise.hpp"
#include "bench/ratio.hpp"
#include "bench/transform.hpp"
#include "vexo/dsp.h"

namespace vexo::bench {
namespace {

void ConvertToSpectrum(benchmark::State& state) {
    // One IQ pair per transform point, so a block fills exactly one transform.
    auto values = NoiseBlock(kTransformPoints);
    IQStream stream{.IQSampleData = values.data(), .SampleScale = 1e-5F};
    stream.Profile.DataFormat = IQDataFormat_Int16;
    stream.StreamInfo.SampleRate = 125e6;
    std::vector<double> frequencies(kTransformPoints);
    std::vector<float> levels(kTransformPoints);

    DspState* dsp = nullptr;
    DSP_FFT_Config config{kTransformPoints, kTransformPoints, WindowType_FlatTop, TraceDetector_Max, 1, 1};
    std::uint32_t points = 0;
    double rbw_ratio = 0;
    if (DSP_Open(&dsp) != RC_Ok ||
        DSP_FFT_Configuration(&dsp, &config, &config, &points, &rbw_ratio) != RC_Ok) {
        // The loop then makes no iteration, and DSP_Close below still runs.
        state.SkipWithError("the spectrum cannot be configured");
    }
    for ([[maybe_unused]] auto iteration : state) {
        DSP_FFT_IQSToSpectrum(&dsp, &stream, frequencies.data(), levels.data());
    }
    DSP_Close(&dsp);
}

// Windowing, detection and scaling to levels may add half the FFT's time: against a baseline of
// 400 us the library may take 600 us.
[[maybe_unused]] const bool kAdded =
    AddRatio({"DSP_FFT_IQSToSpectrum, 65,536 points", ConvertToSpectrum, "liquid-dsp fft_execute",
              TransformWithLiquid, TimeAtMost(1.5)});

}  // namespace
}  // namespace vexo::bench
