#include "receive/swp/plan/hop_grid.hpp"

#include <algorithm>

#include "core/calibration/lookup.hpp"
#include "receive/swp/engine/hop.hpp"

namespace vexo {
namespace {

// How many times as wide as the others the two cells that take up the remainder may be.
double MaxEdgeCellRatio(std::uint32_t detector) {
    switch (detector) {
        case SweepDetector_Maximum: return 1 / 0.6;
        case SweepDetector_Minimum: return 1 / 0.7;
        default: return 1 / 0.4;
    }
}

// Each half of the hop has the same share of the cells, and its edge cell takes what is left over. That edge
// cell holds at least one inner cell's width, so only its upper bound needs a test. The ratio is a real
// quotient: edge cells of 2.9 inner cells are not to pass for 2.
bool SplitsEvenly(std::uint32_t bins, std::uint32_t cells, double max_edge_ratio) {
    if (cells % 2 != 0) return false;
    const std::uint32_t width = bins / cells;
    const std::uint32_t in_edges = bins - (cells - 2) * width;
    return in_edges % 2 == 0 && in_edges / 2.0 / width <= max_edge_ratio;
}

}  // namespace

HopGrid SWP_AlignHopGrid(Range<double> range_hz, double hop_span_hz, double origin_hz) {
    const double first = std::floor((range_hz.min - origin_hz) / hop_span_hz);
    double end = std::ceil((range_hz.max - origin_hz) / hop_span_hz);
    if (end == first || origin_hz + end * hop_span_hz == range_hz.max) ++end;
    return {.range_hz = {origin_hz + first * hop_span_hz, origin_hz + end * hop_span_hz},
            .hops = Truncate<std::uint64_t>(end - first)};
}

PointSplit SWP_SplitHopPoints(std::uint32_t detector, std::uint64_t wanted, std::uint32_t bins) {
    const std::uint32_t points_per_cell = PointsPerCell(detector);
    if (detector == SweepDetector_Bypass || wanted >= bins) return {bins, points_per_cell};

    // Counting down in cells rather than points skips only counts that cannot split: an odd number of points
    // where two make a cell, and an odd number of cells.
    std::uint32_t cells = std::max(static_cast<std::uint32_t>(wanted) / points_per_cell, 1U);
    while (cells > 1 && !SplitsEvenly(bins, cells, MaxEdgeCellRatio(detector))) --cells;
    return {cells * points_per_cell, bins / cells};
}

std::int64_t SWP_CountHopAcquisitions(const RxFreqStrategy& strategy, Range<double> tuning_hz,
                                      double hop_span_hz, std::uint32_t divider) {
    const auto bound_hz = [&](int band) {
        return static_cast<double>(AtOrLast(strategy.bands, band).selection_bound_hz);
    };
    const std::int64_t run_in = SubBands(divider) - 1;
    const auto run_in_hops = static_cast<double>(run_in);

    // A band that only the run-in at either end reaches into does not count.
    int first_band = strategy.BandIndexAt(tuning_hz.min);
    int last_band = strategy.BandIndexAt(tuning_hz.max);
    if ((bound_hz(first_band) - tuning_hz.min) / hop_span_hz <= run_in_hops) {
        const int inner_band = strategy.BandIndexAt(tuning_hz.min + run_in_hops * hop_span_hz);
        first_band = std::max(first_band, inner_band);
    }
    if (last_band > 0 && (tuning_hz.max - bound_hz(last_band - 1)) / hop_span_hz <= run_in_hops) {
        const int inner_band = strategy.BandIndexAt(tuning_hz.max - run_in_hops * hop_span_hz);
        if (inner_band >= first_band) last_band = std::min(last_band, inner_band);
    }

    const auto tunings = Truncate<std::int64_t>((tuning_hz.max - tuning_hz.min) / hop_span_hz + 1);
    return tunings + run_in * (last_band - first_band);
}

}  // namespace vexo
