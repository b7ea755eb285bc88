/*
 * Fills arrays with sampled sines, convolves two arrays directly, and thins out an array without
 * filtering it.
 */
#include "dsp/arrays.hpp"

#include <algorithm>
#include <cmath>

#include "dsp/angles.hpp"

namespace vexo {

void DSP_GenerateSineWaveform(const DSP_Sine& sine, std::span<float> out) {
    const auto phase = static_cast<float>(sine.Phase * kPi / 180);
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Worked out from k each time, so rounding errors do not build up along the array.
        const double angle = static_cast<double>(k) * kTwoPi * sine.Frequency / sine.SampleRate;
        out[k] = static_cast<float>(sine.Amplitude * std::sin(angle + phase));
    }
}

void DSP_NCO_Execute(const DSP_Sine& sine, std::span<float> i, std::span<float> q) {
    DSP_Sine cosine = sine;
    cosine.Phase = 90;
    DSP_GenerateSineWaveform(sine, i);
    DSP_GenerateSineWaveform(cosine, q);
}

void DSP_Convolution(std::span<const float> a, std::span<const float> b, std::span<float> out) {
    // The loops only add to `out`, so it must start at zero, and it must not overlap `a` or `b`.
    std::ranges::fill(out, 0.0F);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float weight = a[i];
        for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += weight * b[j];
    }
}

void DSP_Decimate(std::span<const std::uint32_t> in, std::size_t factor, std::span<std::uint32_t> out) {
    // With a factor of 4, three outputs read elements 0, 4 and 8, so `in` needs at least nine.
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = in[k * factor];
}

}  // namespace vexo
