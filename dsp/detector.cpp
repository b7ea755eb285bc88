/*
 * Shrinks a spectrum in place by letting one value stand for each run of bins. A ratio of 4 turns
 * 10 bins into 3 points, from runs of 4, 4 and 2.
 */
#include "dsp/detector.hpp"

#include <algorithm>
#include <numeric>

#include "vexo/dsp.h"

namespace vexo {
namespace {

float Detect(std::span<const float> run, std::uint32_t detector) {
    switch (detector) {
        case TraceDetector_Sample: return run[run.size() / 2];
        case TraceDetector_Min: return std::ranges::min(run);
        case TraceDetector_Mean:
            return std::accumulate(run.begin(), run.end(), 0.0F) / static_cast<float>(run.size());
        // A detector that none of the cases names also gives the maximum.
        default: return std::ranges::max(run);
    }
}

}  // namespace

std::span<float> DSP_ApplySpectrumDetector(std::span<float> bins, std::size_t ratio, std::uint32_t detector) {
    if (ratio <= 1 || detector == TraceDetector_Bypass) return bins;
    std::size_t points = 0;
    for (std::size_t first = 0; first < bins.size(); first += ratio) {
        // `points` is never ahead of `first`, so a write cannot reach a run that is still to be
        // read.
        bins[points++] = Detect(bins.subspan(first, std::min(ratio, bins.size() - first)), detector);
    }
    return bins.first(points);
}

}  // namespace vexo
