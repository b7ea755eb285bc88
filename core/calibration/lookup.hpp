// Finding the entry of a calibration table that applies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace vexo {

// Hundredths of a degree Celsius, as the instrument reports it.
using Temperature = std::int16_t;
inline constexpr int kTenDegrees = 1000;

// The most temperatures that a receiver's table is calibrated at.
inline constexpr std::uint16_t kMaxCalTemperatures = 50;

// The index of the nearest one, the first on a tie, and 0 if there is none.
inline std::size_t NearestTemperature(std::span<const Temperature> calibrated, Temperature now) {
    const auto distance = [now](Temperature other) { return std::abs(other - now); };
    return static_cast<std::size_t>(std::ranges::min_element(calibrated, {}, distance) - calibrated.begin());
}

// The entry at an index that came from the instrument, or the last one if there are too few.
template <typename Table>
const auto& AtOrLast(const Table& table, std::size_t index) {
    return table[std::min(index, table.size() - 1)];
}

}  // namespace vexo
