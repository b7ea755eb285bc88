// The instrument's own table of attenuator codes, with which it sweeps without the host.
#pragma once

#include "core/calibration/tx_levels.hpp"
#include "core/device/device_core.hpp"

namespace vexo {

// Works the table out for the temperature last reported, and sends it. Any failure is RC_BusTransferFailed.
[[nodiscard]] Status SIG_DownloadCalibrationData(DeviceCore& core, const TxlCalData& calibration);

}  // namespace vexo
