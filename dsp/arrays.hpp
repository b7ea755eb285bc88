// Tones, and operations on plain arrays.
#pragma once

#include <cstdint>
#include <span>

#include "vexo/dsp.h"

namespace vexo {

// Both fill their arrays, whatever `sine.Points` says.
void DSP_GenerateSineWaveform(const DSP_Sine& sine, std::span<float> out);
void DSP_NCO_Execute(const DSP_Sine& sine, std::span<float> i, std::span<float> q);

// `out` is one shorter than `a` and `b` together.
void DSP_Convolution(std::span<const float> a, std::span<const float> b, std::span<float> out);

// Fills `out` with every `factor`-th element of `in`.
void DSP_Decimate(std::span<const std::uint32_t> in, std::size_t factor, std::span<std::uint32_t> out);

}  // namespace vexo
