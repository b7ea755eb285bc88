// How long this host takes over signal processing. A sweep that is to last a given time allows for it.
#pragma once

#include <array>
#include <cstdint>

namespace vexo {

// All in seconds.
struct HostTimings {
    static constexpr std::uint32_t kSmallestFft = 32;
    static constexpr std::uint32_t kMixerSamples = 1000;

    std::array<double, 13> fft_s{};         // filling and transforming 32, 64 ... 131,072 points
    std::array<double, 13> decimation_s{};  // making one output sample at a factor of 1, 2 ... 4096
    double mixer_s = 0;                     // mixing kMixerSamples
    double filter_s = 0;                    // 161 samples through a Gaussian filter of 161 taps

    // These round their argument down to a power of two. Beyond the table, each doubling takes a transform
    // four times as long, and the decimator, which reads twice as many samples, twice as long.
    double FftSeconds(std::uint64_t size) const;
    double DecimationSeconds(std::uint64_t factor) const;
};

// Measures `fft_s`, on the best backend that there is.
void DSP_BenchmarkFFT(HostTimings& timings);

// Measures the other three.
void DSP_BenchmarkDDC(HostTimings& timings);

}  // namespace vexo
