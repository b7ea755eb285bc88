// The readers of the IQ imbalance scan.
#pragma once

#include <cstdint>
#include <span>

#include "receive/factory/scan_control.hpp"
#include "receive/iqs/iq_stream.hpp"

namespace vexo {

using IqScanSamples = std::span<std::int16_t, VEXO_CAL_IQ_SAMPLES>;

// The arrays hold `scan.Points()`.
[[nodiscard]] Status CAL_GetIQCalibration(DeviceCore& core, const CalScanState& scan,
                                          std::span<double> frequencies_hz, std::span<float> second_terms,
                                          std::span<float> third_terms);

// The block may also be one of an IQ stream that the host has configured.
[[nodiscard]] Status CAL_GetIQStream(DeviceCore& core, const CalScanState& scan, const IqsState& stream,
                                     IqScanSamples in_phase, IqScanSamples quadrature);

}  // namespace vexo
