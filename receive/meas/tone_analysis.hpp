// The frequency and the power of the one tone that dominates a block of IQ samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dsp/fft.hpp"

namespace vexo {

inline constexpr std::size_t kToneSamples = 65536;

// Interleaved pairs, I first.
using ToneBlock = std::span<const std::int16_t, 2 * kToneSamples>;

// `sample_scale` is in volts per unit.
double TonePowerDbm(ToneBlock block, float sample_scale);

// In bins of an FFT of the whole block, counted from the lowest frequency.
double TonePosition(ToneBlock block, const FftBackend& backend);

}  // namespace vexo
