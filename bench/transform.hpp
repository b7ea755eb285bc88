// The baseline of whatever is built around an FFT.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/noise.hpp"
#include "dsp/liquid.hpp"

namespace vexo::bench {

// Also the number of noise pairs: 65,536 pairs are 131,072 int16 values, one for each float of the
// input.
inline constexpr unsigned kTransformPoints = 65536;

inline void TransformWithLiquid(benchmark::State& state) {
    std::vector<std::complex<float>> in(kTransformPoints);
    std::vector<std::complex<float>> out(kTransformPoints);
    std::ranges::copy(NoiseBlock(kTransformPoints), reinterpret_cast<float*>(in.data()));
    // The plan keeps the addresses of both buffers, so they must stay in place until it is
    // destroyed. Planning is not timed.
    fftplan plan = fft_create_plan(kTransformPoints, in.data(), out.data(), LIQUID_FFT_FORWARD, 0);
    for ([[maybe_unused]] auto iteration : state) fft_execute(plan);
    fft_destroy_plan(plan);
}

}  // namespace vexo::bench
