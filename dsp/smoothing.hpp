#pragma once

#include <cstdint>
#include <span>

#include "support/status.hpp"

namespace vexo {

// Both filters centre `window` points on each value, an even window reaching one further to the left.
// Near the ends they use the points that exist. A window of 0 changes nothing.
void DSP_SmoothMovingAverage(std::span<float> values, std::uint32_t window);
void DSP_SmoothMedian(std::span<float> values, std::uint32_t window);

// Smooths `trace` from index `start` on by a SmoothMethod. Only the polynomial fit can fail, and it then
// leaves the trace as it was.
Status DSP_TraceSmooth(std::span<float> trace, std::int32_t method, std::uint32_t start, std::uint32_t window,
                       std::uint32_t order);

}  // namespace vexo
