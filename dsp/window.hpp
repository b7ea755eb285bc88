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

// The flat-top window, or for any other type Blackman-Nuttall, at an angle that runs from 0 to 2 pi along it.
double WindowValue(std::uint32_t type, double angle);

// For an FFT of volts through either of those windows: a bin's level in dBm is 20 log10(magnitude) less this.
float WindowCorrectionDb(std::size_t length);

// Coefficient `k` of a periodic Hann window of `count`.
double HannCoefficient(std::size_t k, std::size_t count);

// How many bins a Hann-windowed tone lies from its strongest bin, towards the stronger neighbour. With
// a = peak / neighbour the offset is (2 - a) / (a + 1); multiplied through by the neighbour, it needs no
// division by a bin that may be 0.
constexpr double HannPeakOffset(double peak, double neighbour) {
    return (2 * neighbour - peak) / (peak + neighbour);
}

// Fills `window` with a periodic WindowType, or with ones for any other type.
void DSP_GetWindowCoefficient(std::uint32_t type, std::span<double> window);

// Weights one IQ pair for each coefficient into `out`, interleaved. An unknown format writes nothing.
void DSP_Windowing(std::uint32_t format, const void* samples, std::span<const double> window,
                   std::span<double> out);

}  // namespace vexo
