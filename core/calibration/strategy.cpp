/*
 * Finds the band that serves a frequency, and writes both strategies as the fixed byte images that
 * the instrument is sent. The lookups take the bands in stored order, so they give sensible
 * answers only if the bands are stored by rising frequency.
 */
#include "core/calibration/strategy.hpp"

#include <algorithm>

#include "support/wire.hpp"

namespace vexo {

Range<double> RxFreqStrategy::CoverageHz() const {
    if (band_count == 0) return {0, 0};
    return {static_cast<double>(Bands().front().start_hz), static_cast<double>(Bands().back().stop_hz)};
}

bool RxFreqStrategy::HasGap() const {
    const auto apart = [](const RxBand& band, const RxBand& next) {
        // The selection bound counts here, not the stop, as that is where BandIndexAt moves on to
        // the next band.
        return band.selection_bound_hz < next.start_hz;
    };
    const std::span used = Bands();
    return std::ranges::adjacent_find(used, apart) != used.end();
}

std::uint8_t RxFreqStrategy::BandIndexAt(double frequency_hz) const {
    for (std::uint8_t index = 0; index < band_count; ++index) {
        // A frequency equal to the bound already belongs to a later band.
        if (static_cast<double>(bands[index].selection_bound_hz) > frequency_hz) return index;
    }
    // Without bands, 0 - 1 becomes 255 in the cast.
    return static_cast<std::uint8_t>(band_count - 1);
}

RxBand RxFreqStrategy::BandAt(double frequency_hz) const {
    return band_count == 0 ? RxBand() : bands[BandIndexAt(frequency_hz)];
}

std::array<std::uint8_t, RxFreqStrategy::kWireSize> Encode(const RxFreqStrategy& strategy) {
    std::array<std::uint8_t, RxFreqStrategy::kWireSize> bytes{};
    const WireWriter field(bytes);
    field(0, strategy.band_count);
    for (std::size_t index = 0; index < strategy.band_count; ++index) {
        const RxBand& band = strategy.bands[index];
        // Thirty bands of 32 bytes end at 8 + 960 = 968, where lo_hz begins. Unused bands stay
        // zero.
        const std::size_t base = 8 + 32 * index;
        field(base + 0, band.start_hz);
        field(base + 8, band.stop_hz);
        field(base + 16, band.selection_bound_hz);
        field(base + 24, band.path_bytes);
        field(base + 28, band.flags);
    }
    field(968, strategy.lo_hz);
    field(1032, strategy.if_hz);
    field(1064, strategy.half_adc_rate_hz);
    return bytes;
}

std::array<std::uint8_t, RxGainStrategy::kWireSize> Encode(const RxGainStrategy& strategy) {
    std::array<std::uint8_t, RxGainStrategy::kWireSize> bytes{};
    const WireWriter field(bytes);
    field(0, strategy.state_count);
    field(1, strategy.compensation_rows);
    field(2, strategy.compensation_columns);
    field(6, strategy.step_count);
    // The 180 step counts end at 186, and two zero bytes align the floats that follow.
    field(188, strategy.compensation_db);
    field(444, strategy.step_db);
    field(1164, strategy.max_level_dbm);
    return bytes;
}

}  // namespace vexo
