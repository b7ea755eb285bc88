// Dividing a range into hops, and a hop into trace points.
#pragma once

#include <cstdint>

#include "core/calibration/strategy.hpp"

namespace vexo {

struct HopGrid {
    Range<double> range_hz;  // from the start of the first hop to the end of the last
    std::uint64_t hops;
};

// Widens a range to whole hops on the grid through `origin_hz`. The stop ends up strictly inside.
HopGrid SWP_AlignHopGrid(Range<double> range_hz, double hop_span_hz, double origin_hz);

// A cell is the run of a hop's bins that the SweepDetector makes into one trace point, or into a pair of them
// for the detectors that give two values a bin (PointsPerCell). All cells have the same width but the two at
// the hop's ends, which share what is left over.
struct PointSplit {
    std::uint32_t hop_points;
    std::uint32_t bins_per_point;  // the width of an inner cell
};

// The most points, up to `wanted`, among which a SweepDetector can share a hop's bins evenly enough.
PointSplit SWP_SplitHopPoints(std::uint32_t detector, std::uint64_t wanted, std::uint32_t bins);

// The tunings of a sweep with a BandwidthDivider. Its run of overlapping ones starts again in every band.
std::int64_t SWP_CountHopAcquisitions(const RxFreqStrategy& strategy, Range<double> tuning_hz,
                                      double hop_span_hz, std::uint32_t divider);

}  // namespace vexo
