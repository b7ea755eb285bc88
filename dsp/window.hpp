#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "vexo/common.h"

namespace vexo {

// The coherent loss of the flat-top window, which Blackman-Nuttall is scaled to as well.
inline constexpr double kFlatTopLossDb = 13.3279;

// The resolution bandwidth of an FFT through a WindowType, in bins. Any other type counts as the flat-top.
constexpr double WindowWidthBins(std::uint32_t type) {
    return type == WindowType_BlackmanNuttall ? 1.976 : 3.77;
}

// Coefficient `k` of a periodic Hann window of `count`.
double HannCoefficient(std::size_t k, std::size_t count);

// Fills `window` with a periodic WindowType, or with ones for any other type.
void DSP_GetWindowCoefficient(std::uint32_t type, std::span<double> window);

// Weights one IQ pair for each coefficient into `out`, interleaved. An unknown format writes nothing.
void DSP_Windowing(std::uint32_t format, const void* samples, std::span<const double> window,
                   std::span<double> out);

}  // namespace vexo
