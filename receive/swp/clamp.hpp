// Holding a host's sweep profile to what the model can do.
#pragma once

#include "core/device/device_core.hpp"
#include "vexo/swp.h"

namespace vexo {

// Looks only at the fields that count: one pair of frequencies, and no level that `Atten` overrides.
bool HasNaN(const SWP_Profile& profile);

// Leaves every selector inside its enumeration and all four frequencies in agreement.
SWP_Profile SWP_ClampProfile(const DeviceCore& core, SWP_Profile profile);

}  // namespace vexo
