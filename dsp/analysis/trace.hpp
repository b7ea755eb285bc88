#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "dsp/decibels.hpp"

namespace vexo {

// A measured spectrum: ascending frequencies in Hz, and as many levels in dBm.
struct Trace {
    std::span<const double> frequencies;
    std::span<const float> levels;

    std::size_t size() const { return levels.size(); }
    bool empty() const { return levels.empty(); }
};

// The points from the last at or below `start` to the first at or above `stop`, as far as there are any.
Trace DSP_InterceptSpectrum(const Trace& trace, double start, double stop);

// The index of the first of the highest levels from `first` up to `end`, which is further on.
std::size_t DSP_FindMaxPoint(std::span<const float> levels, std::size_t first, std::size_t end);

inline float PowerFromDb(float db) {
    return static_cast<float>(std::pow(10.0, db / 10.0));
}

// No power at all, as a trace of quiet points holds once their levels are taken back to powers, reads at the
// floor of a quiet point's level.
inline float DbFromPower(double power) {
    return power == 0 ? PowerToDecibels(0) : static_cast<float>(10 * std::log10(power));
}

}  // namespace vexo
