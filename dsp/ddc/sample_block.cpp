/*
 * Unpacks a block's interleaved IQ values into complex floats; a sample is two values, so index
 * and count double.
 */
#include "dsp/ddc/sample_block.hpp"

#include <algorithm>

#include "dsp/samples.hpp"

namespace vexo {

void SampleBlock::Read(std::size_t first, std::span<Sample> out) const {
    VisitSamples(format, data, [&](const auto* values) {
        std::copy_n(values + 2 * first, 2 * out.size(), reinterpret_cast<float*>(out.data()));
    });
}

}  // namespace vexo
