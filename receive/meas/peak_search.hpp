// The strongest point of one sweep.
#pragma once

#include <span>

#include "receive/swp/sweep.hpp"

namespace vexo {

struct TracePeak {
    double frequency_hz;
    float level_dbm;
};

// Passes over the local oscillator's feed-through, below 500 kHz. The trace is not empty.
TracePeak FindTracePeak(std::span<const double> frequencies_hz, std::span<const float> levels_dbm);

// Whether a search with this result has found a peak.
constexpr bool HasPeak(Status search) {
    return search == RC_Ok || search == RC_OverRange;
}

[[nodiscard]] Status SweepForPeak(DeviceCore& core, SweepState& sweep, const SWP_Profile& in,
                                  SWP_Profile& out, TracePeak& peak);

[[nodiscard]] Status MEAS_PeakSearch(DeviceCore& core, SweepState& sweep, const SWP_Profile& in,
                                     SWP_Profile& out, double& frequency_hz, float& level_dbm);

}  // namespace vexo
