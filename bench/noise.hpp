#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace vexo::bench {

// `pairs` IQ pairs of full-scale noise, the same on every run.
inline std::vector<std::int16_t> NoiseBlock(std::size_t pairs) {
    std::mt19937 generator(1);
    std::vector<std::int16_t> values(2 * pairs);
    for (std::int16_t& value : values) value = static_cast<std::int16_t>(generator());
    return values;
}

}  // namespace vexo::bench
