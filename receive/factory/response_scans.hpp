// The readers of the IF and RF response scans, which reduce each acquisition to one level.
#pragma once

#include <span>

#include "receive/factory/scan_control.hpp"

namespace vexo {

// The arrays hold `scan.Points()`.
[[nodiscard]] Status CAL_GetIFResponse(DeviceCore& core, const CalScanState& scan,
                                       std::span<double> frequencies_hz, std::span<float> levels_db,
                                       float& peak_db);
[[nodiscard]] Status CAL_GetRFResponse(DeviceCore& core, const CalScanState& scan,
                                       std::span<double> frequencies_hz, std::span<float> levels_db);

}  // namespace vexo
