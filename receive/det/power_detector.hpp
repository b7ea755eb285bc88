// The power detector: configuring it and reading it.
#pragma once

#include <optional>

#include "receive/det/profile.hpp"
#include "receive/stream/reading.hpp"

namespace vexo {

struct DetState {
    std::optional<DET_Profile> profile;  // the last that was applied
    DET_Info info{};                     // and how its points come
    std::uint32_t host_points = 0;       // the room that the host was told to keep for a packet
    ScaleTracker scale;
};

void DET_EZProfileDeInit(const DeviceCore& core, DET_EZProfile& profile);

[[nodiscard]] Status DET_Configuration(DeviceCore& core, DetState& state, const DET_Profile& in,
                                       DET_Profile& out, DET_Info& info);
[[nodiscard]] Status DET_EZConfiguration(DeviceCore& core, DetState& state, const DET_EZProfile& in,
                                         DET_EZProfile& out, DET_Info& info);

// `points` has room for the applied `PointsPerPacket`.
[[nodiscard]] Status DET_GetPowerStream(DeviceCore& core, DetState& state, float* points, float& scale,
                                        TriggerInfo& trigger, MeasAuxInfo& aux);

}  // namespace vexo
