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

// The scale of an int16 sample with the gain of the cached state and the IF gain of the record.
float ReportedSampleScale(const DeviceCore& core);

// Writes the trigger into the record, and returns what that has made of it.
PowerTrigger WritePowerTrigger(PowerTrigger wanted, float sample_scale, RxHardwareConfig& record);

}  // namespace vexo
