/*
 * Flattens a computed spectrum by multiplying each point by a group-A and a group-B factor for its
 * frequency. Each group is first reduced to a view of one table, chosen by the temperature, path
 * and gain in the hop's packet, with a shift and a direction. Trace frequencies then become table
 * bins, and the extreme bins show whether the trace ran past a table. Nothing is kept between
 * calls. The IF gain lookup is separate and shares only the choice of the nearest temperature.
 */
#include "core/calibration/if_correction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/calibration/if_download.hpp"

namespace vexo {
namespace {

constexpr std::int64_t kDecimatedOffsetPoints = 410;
constexpr unsigned kUnsmoothedRow = 1;
// With a single entry, the clamp in Factor makes every bin read 1, so a missing table needs no
// special case.
constexpr std::array kFlat{1.0};

// One table as a hop sees it: shifted, and perhaps mirrored.
class Response {
public:
    // Mirroring reads the table backwards: with 2048 points and no shift, bin 0 reads index 2047
    // and bin 2047 reads index 0.
    Response(std::span<const double> factors, std::int64_t points, std::int64_t shift, bool mirrored)
        : factors_(factors),
          points_(points),
          origin_(mirrored ? shift + points - 1 : shift),
          direction_(mirrored ? -1 : 1) {}

    double Factor(std::int64_t bin) const {
        // Bins beyond an end take the end's value. The limit is the size of the table itself,
        // since the flat one has fewer entries than `points_`.
        return factors_[std::clamp<std::int64_t>(Index(bin), 0, std::ssize(factors_) - 1)];
    }

    // Compares with the file's point count, so a flat response raises flags too. Below and above
    // refer to the table index: in a mirrored table, high bins are the ones that fall below.
    std::uint32_t ClampFlag(std::int64_t bin, IfClampFlag below, IfClampFlag above) const {
        if (Index(bin) < 0) return below;
        return Index(bin) >= points_ ? above : 0U;
    }

private:
    std::int64_t Index(std::int64_t bin) const { return origin_ + direction_ * bin; }

    std::span<const double> factors_;
    std::int64_t points_;
    std::int64_t origin_;
    std::int64_t direction_;
};

std::size_t GroupATable(const IfaCalData& ifa, PathWord path) {
    if (ifa.UsesExtendedTables()) {
        // The word names each table's path and IF filter, in five bits.
        constexpr unsigned kNamedTables = 6;
        for (unsigned table = 0; table < kNamedTables; ++table) {
            // Table 2, for example, has bits 10 to 14: the lower three are its IF filter and the
            // upper two its path.
            const unsigned name = Bits(ifa.config_word, 5 * table, 5);
            if (Bits(name, 3, 2) == path.Path() && Bits(name, 0, 3) == path.IfFilter()) return table;
        }
        return 0;
    }
    // For old firmware the parser puts a flat table at index 0, so the measured ones start at 1.
    const std::size_t first_measured = ifa.old_firmware ? 1 : 0;
    return path.Path() == 0 || path.Path() == 2 ? first_measured : first_measured + 1;
}

Response GroupAResponse(const ReceiverCalibration& calibration, const IfHop& hop) {
    const IfaCalData& ifa = calibration.ifa;
    const PathWord path(hop.state);
    std::span<const double> factors = kFlat;
    if (!ifa.group_a.Empty() && !path.IsDirect()) {
        const std::size_t nearest = NearestTemperature(ifa.group_a.temperatures, hop.state.Temperature);
        factors = AtOrLast(ifa.group_a.tables[nearest], GroupATable(ifa, path)).factors;
    }

    const std::int64_t clock_hz = hop.state.ClockTerm1;
    // A reported clock of zero must not reach the division, and counts as not full.
    const bool full_clock = clock_hz != 0 && calibration.freq_strategy.AdcRateHz() / clock_hz == 1;
    const std::int64_t shift = hop.offsets_decimated_if && !full_clock ? kDecimatedOffsetPoints : 0;
    return {factors, ifa.points, shift, path.LoHighSide()};
}

Response GroupBResponse(const ReceiverCalibration& calibration, const IfHop& hop) {
    const IfaCalData& ifa = calibration.ifa;
    const unsigned row = GainCodeWord(hop.state).IfGainRow();
    std::span<const double> factors = kFlat;
    if (!ifa.group_b.Empty()) {
        const std::size_t nearest = NearestTemperature(ifa.group_b.temperatures, hop.state.Temperature);
        // The smoothed tables run parallel to the group-B temperatures, so `nearest` serves for
        // both.
        const bool smooth =
            ifa.HasSmoothedResponse() && hop.rbw_hz > kSmoothedAboveRbwHz && row != kUnsmoothedRow;
        factors = (smooth ? ifa.smoothed[nearest] : AtOrLast(ifa.group_b.tables[nearest], row)).factors;
    }
    return {factors, ifa.points, IfTemperatureShift(calibration, hop.state.Temperature, row),
            PathWord(hop.state).Mirrored()};
}

// The same as Nearest, without its call into the maths library.
std::int32_t NearestBin(double position) {
    // Adding exactly 0.5 would round 0.49999999999999994 up to 1. This constant gives 0 there, and
    // still takes 0.5 to 1 and 2.5 to 3. The copied sign does the same for negative positions.
    constexpr double kJustUnderHalf = 0.49999999999999994;
    return Truncate<std::int32_t>(position + std::copysign(kJustUnderHalf, position));
}

}  // namespace

std::uint32_t DSP_IFCalibration(const ReceiverCalibration& calibration, const IfHop& hop,
                                std::span<const double> frequencies_hz, std::span<float> trace) {
    // Without any point, `lowest` and `highest` would keep their starting extremes and raise false
    // flags.
    if (trace.empty()) return 0;
    const Response group_a = GroupAResponse(calibration, hop);
    const Response group_b = GroupBResponse(calibration, hop);

    const auto width_hz = static_cast<double>(calibration.freq_strategy.half_adc_rate_hz);
    const double bin_hz = width_hz / calibration.ifa.points;
    // Bin 0 lies half a width below the centre. With a width of 64 MHz and 2048 points a bin is
    // 31,250 Hz, so the centre frequency falls on bin 1024.
    const double origin_hz = hop.centre_hz - width_hz / 2;

    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
    for (std::size_t point = 0; point < trace.size(); ++point) {
        // `frequencies_hz` must be at least as long as the trace.
        const std::int32_t bin = NearestBin((frequencies_hz[point] - origin_hz) / bin_hz);
        trace[point] = static_cast<float>(trace[point] * group_b.Factor(bin) * group_a.Factor(bin));
        lowest = std::min(lowest, bin);
        highest = std::max(highest, bin);
    }

    // The table index moves steadily with the bin, in either direction, so if any point is out of
    // range, the lowest or the highest bin is too.
    const auto flags = [&](std::int32_t bin) {
        return group_a.ClampFlag(bin, kBelowGroupA, kAboveGroupA) |
               group_b.ClampFlag(bin, kBelowGroupB, kAboveGroupB);
    };
    return flags(lowest) | flags(highest);
}

float IfGainDb(const IfaCalData& ifa, Temperature temperature, PathWord path, unsigned row, unsigned column) {
    if (path.IsDirect() || ifa.gains.empty()) return 0;
    const IfGainTable& table = ifa.gains[NearestTemperature(ifa.gain_temperatures, temperature)];
    return AtOrLast(AtOrLast(table, row), column);
}

}  // namespace vexo
