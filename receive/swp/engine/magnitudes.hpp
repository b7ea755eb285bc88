#pragma once

#include <vector>

#include "dsp/decibels.hpp"  // FlooredMagnitude

namespace vexo {

// Linear magnitudes by FFT bin. With FrameDetector_MaxMinPair the values are maxima, and each has a minimum.
struct Magnitudes {
    bool HasMinima() const { return !minima.empty(); }

    std::vector<float> values;
    std::vector<float> minima;
};

}  // namespace vexo
