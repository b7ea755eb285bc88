// Combining the frames of one acquisition: first each group into an average, then the groups by the frame
// detector.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bus/rx_hardware_config.hpp"
#include "receive/swp/engine/magnitudes.hpp"

namespace vexo {

class FrameCombiner {
public:
    // Frames come in order, from 0. After the last, `out` has the result. `frame` is used up.
    void SWP_ApplyTraceDetect(const FrameCombining& rule, std::uint32_t number, std::span<float> frame,
                              Magnitudes& out);

private:
    // These two say whether `frame` goes on to the next stage. The second then leaves the average in it.
    bool IsStrongestSoFar(std::uint32_t number, std::span<const float> frame);
    bool AveragePower(const FrameCombining& rule, std::uint32_t number, std::span<float> frame);

    double strongest_sum_ = 0;
    std::vector<double> power_sums_;
};

// The same for one frequency of a fine step, whose frames are the filter's outputs times `scale`.
float SWP_AccumulatePoint(const FrameCombining& rule, std::span<const std::complex<float>> outputs,
                          double scale);

}  // namespace vexo
