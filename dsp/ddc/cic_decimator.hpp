#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/ddc/sample_block.hpp"

namespace vexo {

// A cascaded integrator-comb decimator in 64-bit fixed point: eight running sums of `factor` samples, one
// after the other, of which the first of every `factor` is kept.
class CicDecimator {
public:
    static constexpr std::size_t kOrder = 8;

    // `factor` is a power of two.
    explicit CicDecimator(std::size_t factor);

    void Reset();

    // Decimates in place. `original_format` is the IQDataFormat that the stream began in, which says how
    // large its values can be.
    std::span<Sample> Run(std::span<Sample> samples, std::uint32_t original_format);

private:
    // I and Q of each integrator. They are meant to wrap: the comb's subtraction undoes it.
    using Integrators = std::array<std::array<std::uint64_t, 2>, kOrder>;

    Integrators integrators_{};
    std::vector<Integrators> look_back_;  // a ring of their last `factor` values
    std::size_t position_ = 0;            // in the ring, and so in the current group of `factor` samples
    Sample pending_;                      // the group's output, given once the group is complete
};

}  // namespace vexo
