#pragma once

#include <span>

namespace vexo {

// 20 log10(amplitude).
float AmplitudeToDecibels(float amplitude);

// The same in place, plus an offset, and several times as fast. It is off by at most a millionth of a dB
// beyond the rounding of its result.
void AmplitudesToDecibels(std::span<float> values, float offset_db);

}  // namespace vexo
