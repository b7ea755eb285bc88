// The steps on either side of a start instruction. Receiver, transmitter and network analyser all take them.
// They fail with the link's code, or with RC_DeviceNotReady if the instrument is in the wrong state.
#pragma once

#include "core/device/device_core.hpp"

namespace vexo {

// Checks that the instrument is ready, and has the link make ready for data.
[[nodiscard]] Status PrepareForStart(DeviceCore& core);

// Checks that it has started, and takes the temperature and status word that it reports.
[[nodiscard]] Status ConfirmStart(DeviceCore& core);

}  // namespace vexo
