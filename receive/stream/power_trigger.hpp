// The power-level trigger. Its threshold is in raw units, so it depends on the gain that the instrument has
// chosen, and can only be set once the receiver has been started.
#pragma once

#include <cstdint>

#include "core/device/device_core.hpp"

namespace vexo {

struct PowerTrigger {
    double level_dbm;
    double pre_trigger_s;
    double post_trigger_s;
};

// Writes the trigger into the record, and returns what that has made of it. `sample_scale` is an int16's.
PowerTrigger WritePowerTrigger(PowerTrigger wanted, float sample_scale, RxHardwareConfig& record);

// Does so for the gain that a running receiver reports, and starts it again. `trigger` becomes the one sent.
[[nodiscard]] Status ArmPowerTrigger(DeviceCore& core, PowerTrigger& trigger);

}  // namespace vexo
