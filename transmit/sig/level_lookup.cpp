#include "transmit/sig/level_lookup.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace vexo {
namespace {

constexpr double kCodesPerDb = 4;
constexpr Range<double> kCodes{0, 127};

std::size_t IndexBelow(double position, std::size_t count) {
    return std::min(Truncate<std::size_t>(position), count - 1);
}

// The calibration frequency at or below the one wanted. Between two segments that is the last point of the
// lower one: counting on in its steps would run into the next segment's columns, or off the table.
std::size_t FrequencyColumn(const TxlCalData& calibration, double frequency_hz) {
    const auto& segments = calibration.segments;
    const Range calibrated{static_cast<double>(segments.front().start_hz),
                           static_cast<double>(segments.back().stop_hz)};
    frequency_hz = calibrated.Clamp(frequency_hz);

    std::size_t column = 0;
    std::size_t first_column = 0;
    for (const TxFreqSegment& segment : segments) {
        const double offset_hz = frequency_hz - static_cast<double>(segment.start_hz);
        if (offset_hz < 0) break;
        const auto points = static_cast<std::size_t>(segment.points);
        if (points > 0) {
            const double steps = segment.step_hz > 0 ? offset_hz / static_cast<double>(segment.step_hz) : 0;
            column = first_column + IndexBelow(steps, points);
        }
        first_column += points;
    }
    return column;
}

// The calibration level at or above the one wanted, so that the rest is attenuation.
std::size_t LevelRow(const TxlCalData& calibration, double level_dbm) {
    if (calibration.StoredLevelCount() == 1) return 0;
    const double first_dbm = calibration.levels_dbm[0];
    const double step_db = calibration.levels_dbm[1] - first_dbm;
    return IndexBelow(std::ceil((level_dbm - first_dbm) / step_db), calibration.StoredLevelCount());
}

struct Neighbours {
    std::size_t colder;
    std::size_t warmer;
};

// The calibration temperatures on either side, or beyond their ends the nearest two.
Neighbours NeighboursOf(std::span<const std::int32_t> calibrated, Temperature temperature) {
    const std::size_t last = calibrated.size() - 1;
    if (last == 0) return {0, 0};
    if (temperature < calibrated.front()) return {0, 1};
    if (temperature > calibrated.back()) return {last - 1, last};
    const auto above = static_cast<std::size_t>(
        std::ranges::find_if(calibrated, [=](std::int32_t other) { return other > temperature; }) -
        calibrated.begin());
    return {above - 1, std::min(above, last)};
}

// How many codes the attenuation has drifted by since the colder calibration.
double Drift(const TxLevelEntry& colder, const TxLevelEntry& warmer, Range<double> between, double now) {
    const double span = between.max - between.min;
    if (span == 0) return 0;
    // Two calibrations close together give too uncertain a slope to extend.
    if (span < kTenDegrees) now = between.Clamp(now);
    const int change = (warmer.codes[0] + warmer.codes[1]) - (colder.codes[0] + colder.codes[1]);
    return std::round(change * (now - between.min) / span);
}

// Sets an attenuator as near to `wanted` as it goes, and returns what is left over.
double Absorb(std::uint8_t& attenuator, double wanted) {
    attenuator = Truncate<std::uint8_t>(kCodes.Clamp(wanted));
    return wanted - attenuator;
}

}  // namespace

LevelSetting SIG_LookupTxLevelCalibration(const TxlCalData& calibration, const TransmitterTraits& transmitter,
                                          double frequency_hz, double level_dbm, Temperature temperature) {
    const std::size_t row = LevelRow(calibration, level_dbm);
    const std::size_t entry = row * calibration.frequency_count + FrequencyColumn(calibration, frequency_hz);
    const Neighbours neighbours = NeighboursOf(calibration.temperatures, temperature);
    const TxLevelEntry& colder = calibration.entries[neighbours.colder][entry];
    const TxLevelEntry& warmer = calibration.entries[neighbours.warmer][entry];
    const Range<double> between{static_cast<double>(calibration.temperatures[neighbours.colder]),
                                static_cast<double>(calibration.temperatures[neighbours.warmer])};

    const double below_row = std::round((calibration.levels_dbm[row] - level_dbm) * kCodesPerDb);
    const double fine_db = (double{colder.fine_db} + double{warmer.fine_db}) / 2;
    const double first_wanted = std::round(
        colder.codes[0] + below_row + Drift(colder, warmer, between, temperature) + kCodesPerDb * fine_db);

    LevelCodes codes{.attenuators = {0, colder.codes[1], warmer.codes[2]}, .switches = warmer.codes[3]};
    auto& [first, second, third] = codes.attenuators;
    const double total_wanted = first_wanted + second + third;
    const double left_over = Absorb(first, first_wanted);
    if (transmitter.wideband) Absorb(third, Absorb(second, second + left_over));
    return {codes, level_dbm - (first + second + third - total_wanted) / kCodesPerDb};
}

}  // namespace vexo
