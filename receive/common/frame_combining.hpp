// Video averaging and frame detectors, as the sweep and the real-time spectrum both have them.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bus/rx_hardware_config.hpp"

namespace vexo {

// The video bandwidth of a VBWMode. `floor_hz` holds up the tenth and the hundredth.
double VideoBandwidth(std::uint32_t mode, double rbw_hz, double entered_vbw_hz, double floor_hz);

// The power average that has the effect of the video bandwidth. The frame detector is still to be set.
FrameCombining VideoAveraging(double rbw_hz, double vbw_hz);

// How many frames that average is worth: its last frame counts only in part.
float EffectiveAverageCount(const FrameCombining& averaging);

// The frame count of sweep-time modes and frame-count modes 0 to 5.
std::optional<std::uint16_t> FixedFrameCount(std::uint32_t mode);

// Adds a FrameDetector over `frame_count` averaged frames to the result of VideoAveraging.
FrameCombining WithFrameDetector(FrameCombining averaging, std::uint32_t detector, std::uint16_t frame_count);

}  // namespace vexo
