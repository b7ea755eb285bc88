// Combining the frames of one acquisition: each group into an average, then the groups by the frame detector.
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
    // The next frame is the first of an acquisition.
    void Restart() { groups_ = grouped_frames_ = 0; }

    // Frames come by rising number under one rule, and averages are of those that came. After the last, `out`
    // has the result. `frame` is used up.
    void SWP_ApplyTraceDetect(const FrameCombining& rule, std::uint32_t number, std::span<float> frame,
                              Magnitudes& out);

private:
    // These two say whether `frame` goes on to the next stage. The second then leaves the average in it.
    bool IsStrongestSoFar(std::span<const float> frame);
    bool AveragePower(const FrameCombining& rule, std::uint32_t number, std::span<float> frame);
    void Detect(const FrameCombining& rule, std::uint32_t group, std::span<const float> frame,
                Magnitudes& out);

    std::uint32_t groups_ = 0;          // so far
    std::uint32_t grouped_frames_ = 0;  // so far in the present group
    double strongest_sum_ = 0;
    std::vector<double> power_sums_;
};

// The same for one frequency of a fine step, whose frames are the filter's outputs times `scale`.
float SWP_AccumulatePoint(const FrameCombining& rule, std::span<const std::complex<float>> outputs,
                          double scale);

}  // namespace vexo
