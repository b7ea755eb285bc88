#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vexo/common.h"

namespace vexo {

using Sample = std::complex<float>;

// A view of IQ pairs in one of the IQDataFormats.
struct SampleBlock {
    const void* data = nullptr;
    std::size_t count = 0;
    std::uint32_t format = IQDataFormat_Float;

    static SampleBlock Of(std::span<const Sample> samples) { return {samples.data(), samples.size()}; }

    // Fills `out` with the samples from `first` on, converted by value.
    void Read(std::size_t first, std::span<Sample> out) const;
};

}  // namespace vexo
