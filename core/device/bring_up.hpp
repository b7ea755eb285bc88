// The steps of opening that need no mode. Each returns the code that goes into the boot report.
#pragma once

#include "core/device/device_core.hpp"

namespace vexo {

[[nodiscard]] Status PowerOn(DeviceCore& core, BootInfo& report);

// Clears whatever the receiver was doing before.
[[nodiscard]] Status ResetReceiver(DeviceCore& core);

// Learns who the instrument is, and so what it can do and which files are its own.
[[nodiscard]] Status Identify(DeviceCore& core, BootInfo& report);

// The RF and IF files, and the limits that follow from them.
[[nodiscard]] Status LoadReceiverCalibration(DeviceCore& core, BootInfo& report);

// The instrument works without this file, so its absence is reported and no more.
void LoadIqCalibration(DeviceCore& core, BootInfo& report);

}  // namespace vexo
