#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/samples.hpp"
#include "vexo/dsp.h"

struct firfilt_crcf_s;

namespace vexo {

inline constexpr DSP_LPF_Config kDefaultLpfConfig{.Taps = 90,
                                                  .CutOff = 0.25F,
                                                  .Attenuation = 120.0F,
                                                  .FractionalDelay = 0.0F,
                                                  .Points = kFullPacketSamples};

// A FIR filter with a gain of 1 at DC. Each call takes Config().Points samples and continues the last.
class LowPassFilter {
public:
    // A Kaiser-window design. Each field of `requested` is held to its range.
    static LowPassFilter DSP_LPF_Configuration(const DSP_LPF_Config& requested);

    // A Gaussian design, 3 dB down at `cut_off` (0.02 to 0.08 of the sample rate), of 61 to 200 taps.
    // An even count is reported as it is, and built with one fewer.
    static LowPassFilter DSP_LPF_ConfigureGaussian(double cut_off, std::int32_t taps, std::uint32_t points);

    const DSP_LPF_Config& Config() const { return config_; }

    void DSP_LPF_Reset();

    // Filters all of `in`. `out` is as long, and may be the same array.
    void DSP_LPF_Execute_Real(std::span<const float> in, std::span<float> out);

    // A copy of `in` that points at the filtered samples, as floats. They last until the next call.
    IQStream DSP_LPF_Execute_Complex(const IQStream& in);

private:
    struct Destroy {
        void operator()(firfilt_crcf_s* filter) const;
    };

    // Takes `filter` over.
    LowPassFilter(const DSP_LPF_Config& config, firfilt_crcf_s* filter);

    std::complex<float> Step(std::complex<float> sample);

    DSP_LPF_Config config_;
    std::unique_ptr<firfilt_crcf_s, Destroy> filter_;
    std::vector<std::complex<float>> output_;
};

}  // namespace vexo
