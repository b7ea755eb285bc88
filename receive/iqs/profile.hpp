// The IQ stream's profile, and the receiver record that is made of it.
#pragma once

#include "core/device/device_core.hpp"
#include "receive/stream/packet_plan.hpp"
#include "vexo/iqs.h"

namespace vexo {

void IQS_ProfileDeInit(const DeviceCore& core, IQS_Profile& profile);

void IQS_ClampProfile(const DeviceCore& core, IQS_Profile& profile);

// Takes a profile from ResolveProfile, and gives it the values that the record ends up with. Writes all of
// `info` but its rates. Fails like WriteStreamFields.
[[nodiscard]] Status IQS_BuildHardwareConfig(const DeviceCore& core, IQS_Profile& profile,
                                             RxHardwareConfig& record, IQS_StreamInfo& info);

void SetCounts(const PacketPlan& plan, IQS_StreamInfo& info);

}  // namespace vexo
