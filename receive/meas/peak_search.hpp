// The strongest point of one sweep.
#pragma once

#include <optional>
#include <span>

#include "receive/swp/sweep.hpp"

namespace vexo {

struct TracePeak {
    double frequency_hz;
    float level_dbm;
};

// Takes a trace a piece at a time, because a whole one may have billions of points. It passes over the local
// oscillator's feed-through, below 500 kHz.
class PeakFinder {
public:
    void Add(std::span<const double> frequencies_hz, std::span<const float> levels_dbm);

    // Of a trace that is not empty.
    TracePeak Peak() const;

private:
    std::optional<TracePeak> passed_over_;  // the latest such point
    std::optional<TracePeak> highest_;
};

// The peak comes with RC_Ok and with RC_OverRange.
[[nodiscard]] Status SweepForPeak(DeviceCore& core, SweepState& sweep, const SWP_Profile& in,
                                  SWP_Profile& out, TracePeak& peak);

[[nodiscard]] Status MEAS_PeakSearch(DeviceCore& core, SweepState& sweep, const SWP_Profile& in,
                                     SWP_Profile& out, double& frequency_hz, float& level_dbm);

}  // namespace vexo
