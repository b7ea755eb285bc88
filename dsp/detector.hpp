#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexo {

// Reduces each run of `ratio` bins, and a shorter run left at the end, to one point by a TraceDetector.
// The points replace the first bins and are returned.
std::span<float> DSP_ApplySpectrumDetector(std::span<float> bins, std::size_t ratio, std::uint32_t detector);

}  // namespace vexo
