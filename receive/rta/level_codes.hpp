// Lines of level codes: what a code means, and the order that the instrument keeps them in.
#pragma once

#include <cstdint>
#include <span>

#include "core/calibration/receiver_calibration.hpp"
#include "support/wire.hpp"

namespace vexo {

inline constexpr float kDbPerLevelCode = 0.75F;

// The level of code 0 with the gain and at the frequency and temperature of `state`.
float LevelOffsetDbm(const ReceiverCalibration& calibration, const DeviceState& state);

// The instrument keeps the upper half of a line first. This goes from its order to rising frequency, or back.
void SwapHalves(Bytes line, MutableBytes swapped);

// Adds a line in the instrument's order to a bitmap, which has a row by rising frequency for every code.
void CountCodes(Bytes line, std::uint16_t* bitmap);

}  // namespace vexo
