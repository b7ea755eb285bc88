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

    // The ring has one slot for each of the last `factor` samples. The slot at `position_` holds the
    // integrators as they were `factor` samples ago, so the integrator less it is the sum of the last
    // `factor` values: the comb. Since the ring is as long as a group of `factor` samples, `position_` is
    // also the place in the current group, and 0 marks the first of each, which is the one kept.
    Integrators integrators_{};
    std::vector<Integrators> look_back_;
    std::size_t position_ = 0;
    Sample pending_;  // the group's output, given once the group is complete
};

}  // namespace vexo
