// What a sweep has done to its levels, for those who calibrate and repair instruments.
#pragma once

#include <span>

#include "receive/swp/sweep.hpp"

namespace vexo {

// The arrays take the trace's total points.
[[nodiscard]] Status SWP_GetAmplitudeCalibrationTrace(const DeviceCore& core, const SweepState& sweep,
                                                      double* frequencies_hz, float* corrections_db,
                                                      float& temperature_celsius);

[[nodiscard]] Status SWP_GetDebugInfo(const DeviceCore& core, const SweepState& sweep, double frequency_hz,
                                      SWP_DebugInfo& info);

// Flattens a host's own trace as the last packet calls for. Returns IfClampFlag bits.
std::uint32_t DSP_IFCalibration(const DeviceCore& core, const SweepState& sweep,
                                std::span<const double> frequencies_hz, std::span<float> trace);

}  // namespace vexo
