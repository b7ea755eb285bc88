// The mask of the spectrum-mask trigger, from the host's corner points to a level code for every FFT bin.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bus/rx_hardware_config.hpp"
#include "support/status.hpp"

namespace vexo {

// One value for each bin from that of the first point to that of the last.
struct SpectrumMask {
    std::size_t first_bin = 0;
    std::size_t bins_in_line = 0;
    std::vector<double> frequencies_hz;
    std::vector<float> levels_dbm;
};

// RC_InvalidConfiguration for no points, points out of order, a NaN frequency or a level that is not finite:
// nothing that lines can be drawn through.
[[nodiscard]] Status CheckMaskPoints(std::span<const double> frequencies_hz,
                                     std::span<const float> levels_dbm);

// Joins checked points with straight lines, on the bins of a real-time record.
SpectrumMask DrawMask(const RxHardwareConfig& record, std::span<const double> frequencies_hz,
                      std::span<const float> levels_dbm);

// The table for the instrument. Bins beyond the mask take the level of its nearer end.
std::vector<std::uint8_t> EncodeMask(const SpectrumMask& mask, float level_offset_dbm);

}  // namespace vexo
