// The fixed sweeps of the calibration and test stations.
#pragma once

#include <cstdint>

#include "core/device/device_core.hpp"
#include "vexo/cal.h"
#include "vexo/swp.h"

namespace vexo {

SWP_Profile IfGainProfile(const DeviceCore& core, double centre_hz, double ref_level_dbm,
                          std::uint8_t if_gain_column, std::uint8_t if_gain_row);
SWP_Profile FreqPrecisionProfile(const DeviceCore& core, double centre_hz);
SWP_Profile ProductionTestProfile(const DeviceCore& core, const CTest_SWPParams& params);

}  // namespace vexo
