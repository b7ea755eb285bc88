#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "dsp/ddc/sample_block.hpp"

namespace vexo {

// Filters a stream and keeps the last of every `factor` samples, to the same bits however it is cut up.
class FirDecimator {
public:
    // `taps` are symmetric, and their count is a multiple of 4.
    FirDecimator(std::span<const float> taps, std::size_t factor);

    // Starts a new stream, with zeros before it.
    void Reset();

    // Returns the part of `out` that it filled: at most block.count / factor samples, rounded up.
    // `out` may be where the block lies.
    std::span<Sample> Run(const SampleBlock& block, std::span<Sample> out);

    std::size_t Factor() const { return factor_; }

private:
    std::size_t factor_;
    std::vector<Sample> taps_;    // each tap twice, to line up with I and Q
    std::vector<Sample> window_;  // the samples that the next outputs are made of, oldest first
    std::size_t filled_ = 0;
};

}  // namespace vexo
