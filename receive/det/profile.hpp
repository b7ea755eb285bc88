// The power detector's profile, and the receiver record that is made of it.
#pragma once

#include "core/device/device_core.hpp"
#include "vexo/det.h"

namespace vexo {

void DET_ProfileDeInit(const DeviceCore& core, DET_Profile& profile);

void DET_ClampProfile(const DeviceCore& core, DET_Profile& profile);

// Takes a profile from ResolveProfile, and gives it the values that the record ends up with.
// Fails like WriteStreamFields.
[[nodiscard]] Status DET_BuildHardwareConfig(const DeviceCore& core, DET_Profile& profile,
                                             RxHardwareConfig& record, DET_Info& info);

}  // namespace vexo
