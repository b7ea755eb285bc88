/*
 * Reduces a hop's bins to trace points, cell by cell. SWP_ApplySweepDetector checks that the cells
 * fill the output exactly, then lets DetectCell choose bins in each cell from the lowest frequency
 * up. PointWriter appends the chosen values and their bin numbers, so the order of calls is the
 * order of the trace. It does no bounds check of its own and relies on that earlier test.
 */
#include "receive/swp/engine/detectors.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "receive/swp/engine/cells.hpp"
#include "receive/swp/engine/hop.hpp"

namespace vexo {
namespace {

using Values = std::span<const float>;
using BinPair = std::pair<std::uint32_t, std::uint32_t>;  // the lower frequency first

// The first of equal extremes.
std::uint32_t ExtremeBin(Values values, Cell cell, auto exceeds) {
    // The cell must have at least one bin. A NaN here is kept, since nothing compares as beyond
    // it, while a NaN in a later bin is passed over.
    std::uint32_t best = cell.first;
    float extreme = values[best];
    for (std::uint32_t bin = cell.first + 1; bin < cell.End(); ++bin) {
        if (exceeds(values[bin], extreme)) {
            best = bin;
            extreme = values[bin];
        }
    }
    return best;
}

std::uint32_t SWP_DetectMaxWithFreq(Values values, Cell cell) {
    return ExtremeBin(values, cell, std::greater());
}

std::uint32_t SWP_DetectMinWithFreq(Values values, Cell cell) {
    return ExtremeBin(values, cell, std::less());
}

float RootMeanSquare(Values values, Cell cell) {
    float sum = 0;
    for (const double value : values.subspan(cell.first, cell.width)) {
        // The square is taken in double precision, but the running sum is rounded to float after
        // each bin. Values of 3 and 4 give the root of 25 / 2, about 3.54.
        sum = static_cast<float>(sum + value * value);
    }
    return std::sqrt(sum / static_cast<float>(cell.width));
}

BinPair InOrder(std::uint32_t one, std::uint32_t other) {
    return {std::min(one, other), std::max(one, other)};
}

BinPair SWP_DetectPeakSamplePair(Values values, Cell cell) {
    const std::uint32_t peak = SWP_DetectMaxWithFreq(values, cell);
    // The pair must be two different bins, so a peak in the middle is joined by the bin below it.
    // In a cell of bins 8 to 11 the middle is 10: a peak at 10 gives 9 and 10, a peak at 11 gives
    // 10 and 11. With two bins or more, the bin below the middle is still in the cell.
    return InOrder(peak, peak == cell.Middle() ? peak - 1 : cell.Middle());
}

// From the given bins on, finds the highest of `maxima` and, among the other bins, the lowest of `minima`.
BinPair Extremes(Values maxima, Values minima, Cell cell, std::uint32_t highest, std::uint32_t lowest) {
    for (std::uint32_t bin = std::max(highest, lowest) + 1; bin < cell.End(); ++bin) {
        // A bin that sets a new maximum is not tried as a minimum, so the two results never move
        // to the same bin.
        if (maxima[bin] > maxima[highest]) {
            highest = bin;
        } else if (minima[bin] < minima[lowest]) {
            lowest = bin;
        }
    }
    // Both are the same only if neither has left the first bin. The last bin then stands in for
    // the minimum, so a flat cell of bins 4 to 7 gives 4 and 7.
    return InOrder(highest, lowest == highest ? cell.End() - 1 : lowest);
}

BinPair SWP_DetectMinMaxPair(const Magnitudes& in, Cell cell) {
    // With separate minima both searches can start from the first bin. With one array the first
    // two bins are shared out instead, the greater as the maximum. Values 5, 2, 7, 1 start as bins
    // 0 and 1 and end as bins 2 and 3.
    if (in.HasMinima()) return Extremes(in.values, in.minima, cell, cell.first, cell.first);
    const std::uint32_t second = cell.first + 1;
    return in.values[second] > in.values[cell.first]
               ? Extremes(in.values, in.values, cell, second, cell.first)
               : Extremes(in.values, in.values, cell, cell.first, second);
}

// Appends points to the trace.
class PointWriter {
public:
    PointWriter(const Magnitudes& in, Detected out) : in_(in), out_(out) {}

    void Put(std::uint32_t bin, float value) {
        out_.bins[next_] = bin;
        out_.values[next_++] = FlooredMagnitude(value);
    }

    void Take(std::uint32_t bin) {
        Put(bin, in_.values[bin]);
        // A bin's minimum directly follows its value, so a pair of bins fills four entries, the
        // lower bin's two first.
        if (in_.HasMinima()) Put(bin, in_.minima[bin]);
    }

    void Take(BinPair bins) {
        Take(bins.first);
        Take(bins.second);
    }

private:
    const Magnitudes& in_;
    Detected out_;
    std::size_t next_ = 0;
};

void DetectCell(std::uint32_t detector, const Magnitudes& in, Cell cell, PointWriter& out) {
    switch (detector) {
        case SweepDetector_PeakSamplePair: return out.Take(SWP_DetectPeakSamplePair(in.values, cell));
        case SweepDetector_Maximum: return out.Take(SWP_DetectMaxWithFreq(in.values, cell));
        case SweepDetector_Minimum: return out.Take(SWP_DetectMinWithFreq(in.values, cell));
        // The result belongs to no single bin, so it is reported at the middle one. No minimum is
        // written with it, which is why the caller refuses held minima for this detector.
        case SweepDetector_Rms: return out.Put(cell.Middle(), RootMeanSquare(in.values, cell));
        case SweepDetector_MinMaxPair: return out.Take(SWP_DetectMinMaxPair(in, cell));
        // Bypass ends up here too, as does an unknown detector.
        default: return out.Take(cell.Middle());
    }
}

}  // namespace

Status SWP_ApplySweepDetector(std::uint32_t detector, const Magnitudes& in, std::uint32_t bins,
                              std::uint32_t cell_width, Detected out) {
    const bool bypass = detector == SweepDetector_Bypass;
    if (in.HasMinima() && !bypass && detector != SweepDetector_MinMaxPair) return RC_PacketMismatch;

    const std::uint32_t points_per_cell = PointsPerCell(detector);
    // Two points per cell with held minima make four entries, so 400 values stand for 100 cells.
    // With 401 the division drops one, and the product below no longer matches.
    const std::size_t entries_per_cell = points_per_cell * (in.HasMinima() ? 2 : 1);
    const auto cells = static_cast<std::uint32_t>(out.values.size() / entries_per_cell);
    // A cell width of zero counts as one. The least width keeps enough bins in each cell for its
    // detector to find different ones.
    const auto layout = CellLayout::Of(bins, cells, bypass ? 1 : std::max(cell_width, 1U), points_per_cell);
    if (!layout || cells * entries_per_cell != out.values.size()) return RC_PacketMismatch;

    PointWriter writer(in, out);
    layout->ForEach([&](std::uint32_t, Cell cell) { DetectCell(detector, in, cell, writer); });
    return RC_Ok;
}

}  // namespace vexo
