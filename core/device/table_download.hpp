// The calibration tables that the instrument holds a copy of.
#pragma once

#include "core/device/device_core.hpp"
#include "support/clock.hpp"

namespace vexo {

[[nodiscard]] Status SendFreqStrategy(DeviceCore& core);

// Both strategies. Any failure is RC_StrategyDownloadFailed.
[[nodiscard]] Status SendStrategies(DeviceCore& core, const Wait& wait = Sleep);

// Sends the IF flatness tables for the temperature in `core.state`, and notes them once all have arrived.
[[nodiscard]] Status Device_DownloadIFCalibration(DeviceCore& core);

// The same, but only if the temperature has moved far from that of the last download.
[[nodiscard]] Status RenewStaleIfCalibration(DeviceCore& core);

}  // namespace vexo
