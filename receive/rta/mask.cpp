#include "receive/rta/mask.hpp"

#include <algorithm>

#include "receive/rta/level_codes.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

struct BinGrid {
    std::size_t bins;
    Range<double> span_hz;
    double step_hz;

    // The first bin at or above a frequency of the span. Rounding must not carry the top beyond the last.
    std::size_t BinAt(double frequency_hz) const {
        return std::min(bins - 1, Truncate<std::size_t>(std::ceil((frequency_hz - span_hz.min) / step_hz)));
    }
};

BinGrid GridOf(const RxHardwareConfig& record) {
    const auto settings = record.Load<RealTimeSettings>();
    const auto sample_rate_hz = static_cast<std::uint32_t>(record.adc_clock_hz / 2);
    const double width_hz =
        static_cast<double>(settings.valid_bins) / settings.fft_size * sample_rate_hz / record.decimation;
    const auto centre_hz = static_cast<double>(record.center_freq);
    return {.bins = settings.valid_bins,
            .span_hz = {centre_hz - width_hz / 2, centre_hz + width_hz / 2},
            .step_hz = width_hz / (settings.valid_bins - 1)};
}

}  // namespace

Status CheckMaskPoints(std::span<const double> frequencies_hz, std::span<const float> levels_dbm) {
    if (std::ranges::any_of(frequencies_hz, AnyNaN<double>) ||
        !std::ranges::all_of(levels_dbm, [](float level) { return std::isfinite(level); })) {
        return RC_InvalidConfiguration;
    }
    return frequencies_hz.empty() || !std::ranges::is_sorted(frequencies_hz) ? RC_InvalidConfiguration
                                                                             : RC_Ok;
}

SpectrumMask DrawMask(const RxHardwareConfig& record, std::span<const double> frequencies_hz,
                      std::span<const float> levels_dbm) {
    const BinGrid grid = GridOf(record);
    const auto frequency_at = [&](std::size_t point) { return grid.span_hz.Clamp(frequencies_hz[point]); };
    const std::size_t last = frequencies_hz.size() - 1;

    SpectrumMask mask{.first_bin = grid.BinAt(frequency_at(0)), .bins_in_line = grid.bins};
    for (std::size_t point = 0; point < last; ++point) {
        const std::size_t bins = grid.BinAt(frequency_at(point + 1)) - grid.BinAt(frequency_at(point));
        const double rise_db = double{levels_dbm[point + 1]} - levels_dbm[point];
        for (std::size_t bin = 0; bin < bins; ++bin) {
            const auto steps = static_cast<double>(bin);
            mask.frequencies_hz.push_back(frequency_at(point) + steps * grid.step_hz);
            mask.levels_dbm.push_back(
                static_cast<float>(levels_dbm[point] + steps * rise_db / static_cast<double>(bins)));
        }
    }
    mask.frequencies_hz.push_back(frequency_at(last));
    mask.levels_dbm.push_back(levels_dbm[last]);
    return mask;
}

std::vector<std::uint8_t> EncodeMask(const SpectrumMask& mask, float level_offset_dbm) {
    const Range covered{mask.first_bin, mask.first_bin + mask.levels_dbm.size() - 1};
    std::vector<std::uint8_t> codes(mask.bins_in_line);
    for (std::size_t bin = 0; bin < codes.size(); ++bin) {
        const double level_dbm = mask.levels_dbm[covered.Clamp(bin) - covered.min];
        codes[bin] = Truncate<std::uint8_t>((level_dbm - level_offset_dbm) / kDbPerLevelCode);
    }
    std::vector<std::uint8_t> table(codes.size());
    SwapHalves(codes, table);
    return table;
}

}  // namespace vexo
