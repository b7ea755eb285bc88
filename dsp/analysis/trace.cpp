/*
 * Cuts a frequency range out of a trace by binary search, as views of the same memory, and finds
 * the highest point in a range of indices.
 */
#include "dsp/analysis/trace.hpp"

#include <algorithm>

namespace vexo {

Trace DSP_InterceptSpectrum(const Trace& trace, double start, double stop) {
    // Written so that a NaN limit is refused too.
    if (!(start <= stop)) return {};
    const auto begin = trace.frequencies.begin();
    const std::size_t above_start = std::ranges::upper_bound(trace.frequencies, start) - begin;
    const std::size_t reaches_stop = std::ranges::lower_bound(trace.frequencies, stop) - begin;
    // Taking the maximum before subtracting keeps the unsigned index from wrapping when `start` is
    // below the first frequency.
    const std::size_t first = std::max<std::size_t>(above_start, 1) - 1;
    const std::size_t end = std::min(reaches_stop + 1, trace.size());
    if (first >= end) return {};
    return {trace.frequencies.subspan(first, end - first), trace.levels.subspan(first, end - first)};
}

std::size_t DSP_FindMaxPoint(std::span<const float> levels, std::size_t first, std::size_t end) {
    return std::ranges::max_element(levels.subspan(first, end - first)) - levels.begin();
}

}  // namespace vexo
