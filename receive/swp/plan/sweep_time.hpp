// How many frames each acquisition takes, and how long the instrument stays on it.
#pragma once

#include <cstdint>

#include "core/device/device_core.hpp"
#include "receive/swp/plan/search.hpp"

namespace vexo {

struct Dwell {
    std::uint16_t frame_count = 1;
    std::uint32_t time_us = 0;  // 0 moves on as soon as the frames are taken
};

// Each frame counted here is a video average of `average_count`. `acquisitions` are those of one sweep.
Dwell SWP_ApplySweepTimeMode(const DeviceCore& core, const SWP_Profile& profile, const HopPlan& hops,
                             double average_count, double acquisitions);

}  // namespace vexo
