// The ways to arrive at a sweep profile: defaults, the short form and presets.
#pragma once

#include "core/device/device_core.hpp"
#include "vexo/swp.h"

namespace vexo {

SWP_Profile SWP_ProfileDeInit(const DeviceCore& core);
SWP_EZProfile SWP_EZProfileDeInit(const DeviceCore& core);

// The defaults stand in for what the short form lacks.
SWP_Profile Expand(const DeviceCore& core, const SWP_EZProfile& profile);
SWP_EZProfile Shorten(const SWP_Profile& profile);

// RC_NotSupported, with nothing changed, unless `preset` is an SWP_Preset.
[[nodiscard]] Status ApplyPreset(std::int32_t preset, SWP_Profile& profile);

}  // namespace vexo
