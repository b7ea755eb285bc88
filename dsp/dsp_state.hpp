#pragma once

#include <optional>

#include "dsp/ddc/down_converter.hpp"
#include "dsp/fft.hpp"
#include "dsp/low_pass.hpp"
#include "dsp/spectrum.hpp"

// What a host's handle points at. The members are independent, and each is empty until it is configured.
struct DspState {
    vexo::FftBackend fft_backend = vexo::FftBackend::Best();
    std::optional<vexo::SpectrumConverter> spectrum;
    std::optional<vexo::LowPassFilter> low_pass;
    std::optional<vexo::DownConverter> down_converter;
};
