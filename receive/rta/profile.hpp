// The real-time spectrum's profile, and the receiver record that is made of it.
#pragma once

#include "core/device/device_core.hpp"
#include "vexo/rta.h"

namespace vexo {

// Reads are a multiple of this.
inline constexpr std::uint16_t kRtaPacketSize = 4096;

inline constexpr std::uint32_t kLevelCodes = 256;

void RTA_ProfileDeInit(const DeviceCore& core, RTA_Profile& profile);

void RTA_ClampProfile(const DeviceCore& core, RTA_Profile& profile);

// Takes a profile from ResolveProfile, and gives it the values that the record ends up with. The record
// still lacks its temperature slope. Fails like WriteStreamFields.
[[nodiscard]] Status RTA_BuildHardwareConfig(const DeviceCore& core, RTA_Profile& profile,
                                             RxHardwareConfig& record, RTA_FrameInfo& info);

}  // namespace vexo
