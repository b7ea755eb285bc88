#pragma once

#include <limits>
#include <vector>

namespace vexo {

// No power at all, as quiet samples give, has no logarithm. It reads as the least magnitude that the
// arithmetic holds, about -759 dB before corrections: below any real level, and finite. Whatever is not a
// magnitude, a negative value or NaN, stays as it is, so that the hop is refused.
inline float FlooredMagnitude(float magnitude) {
    constexpr float kLeast = std::numeric_limits<float>::min();
    return magnitude >= 0 && magnitude < kLeast ? kLeast : magnitude;
}

// Linear magnitudes by FFT bin. With FrameDetector_MaxMinPair the values are maxima, and each has a minimum.
struct Magnitudes {
    bool HasMinima() const { return !minima.empty(); }

    std::vector<float> values;
    std::vector<float> minima;
};

}  // namespace vexo
