/*
 * Measures how long transforms, mixing, filtering and decimation take, and estimates other sizes
 * from the results. The benchmarks fill tables with one entry for each power of two, and `LookUp`
 * reads them, extrapolating past the end. Entries start at zero, so an estimate means nothing
 * until its benchmark has run.
 */
#include "dsp/host_timings.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <span>
#include <vector>

#include "dsp/ddc/down_converter.hpp"
#include "dsp/fft.hpp"
#include "dsp/low_pass.hpp"

namespace vexo {
namespace {

constexpr int kFftRuns = 10;
constexpr int kStreamRuns = 1000;

constexpr double kFftGrowth = 4;
constexpr double kDecimationGrowth = 2;

constexpr double kMixerOffsetHz = 1e3;
constexpr double kMixerSampleRateHz = 125e6;
constexpr double kFilterCutOff = 0.02;
constexpr std::uint32_t kFilterLength = 161;

// Entry i of `table` is for a `multiple` of 2^i.
double LookUp(std::span<const double> table, std::uint64_t multiple, double growth) {
    // A multiple of 5 has a bit width of 3 and so index 2, the entry for 4. Without the max, a
    // multiple of 0 would wrap the index round.
    const std::size_t index = std::bit_width(std::max<std::uint64_t>(multiple, 1)) - 1;
    const std::size_t nearest = std::min(index, table.size() - 1);
    // In a table of 13, index 14 gives the last entry times the growth squared. Within the table
    // the power is 1.
    return table[nearest] * std::pow(growth, index - nearest);
}

// The mean of `runs` runs, after one that warms the caches and sizes the buffers.
template <typename Job>
double SecondsPerRun(int runs, Job&& job) {
    job();
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run) job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Times `job` on a block of `count` samples.
template <typename Job>
double SecondsPerBlock(std::uint32_t count, Job&& job) {
    std::vector<Sample> samples(count, {1, 1});
    IQStream in{};
    in.IQSampleData = samples.data();
    in.Profile.DataFormat = IQDataFormat_Float;
    in.StreamInfo.SamplesPerPacket = count;
    IQStream out{};
    return SecondsPerRun(kStreamRuns, [&] { job(in, out); });
}

}  // namespace

double HostTimings::FftSeconds(std::uint64_t size) const {
    // The division rounds down: 100 points give 3, which selects the entry for 64, and sizes below
    // 32 give the first entry.
    return LookUp(fft_s, size / kSmallestFft, kFftGrowth);
}

double HostTimings::DecimationSeconds(std::uint64_t factor) const {
    return LookUp(decimation_s, factor, kDecimationGrowth);
}

void DSP_BenchmarkFFT(HostTimings& timings) {
    const FftBackend backend = FftBackend::Best();
    for (std::size_t i = 0; i < timings.fft_s.size(); ++i) {
        // The plan is made outside the timed job, so planning does not count.
        Fft fft(HostTimings::kSmallestFft << i, backend);
        timings.fft_s[i] = SecondsPerRun(kFftRuns, [&] {
            // The input is filled again in each run, because the transform may have overwritten
            // it.
            const auto input = fft.Input();
            for (std::size_t k = 0; k < input.size(); ++k) {
                input[k] = {static_cast<float>(k), static_cast<float>(k)};
            }
            fft.Execute();
        });
    }
}

void DSP_BenchmarkDDC(HostTimings& timings) {
    DownConverter converter;
    converter.Tune(kMixerOffsetHz, kMixerSampleRateHz);
    timings.mixer_s = SecondsPerBlock(HostTimings::kMixerSamples, [&](const IQStream& in, IQStream& out) {
        converter.DSP_DDC_Mix(in, out);
    });

    auto filter = LowPassFilter::DSP_LPF_ConfigureGaussian(kFilterCutOff, kFilterLength, kFilterLength);
    timings.filter_s = SecondsPerBlock(
        kFilterLength, [&](const IQStream& in, IQStream& out) { out = filter.DSP_LPF_Execute_Complex(in); });

    for (std::size_t i = 0; i < timings.decimation_s.size(); ++i) {
        const std::uint32_t factor = 1U << i;
        DSP_DDC_Config applied{};
        // Nothing here reads `applied` again. The timed blocks hold `factor` samples, one output's
        // worth.
        converter.DSP_DDC_SetDecimation(static_cast<float>(factor), factor, applied.DecimateFactor,
                                        applied.SamplePoints);
        timings.decimation_s[i] = SecondsPerBlock(
            factor, [&](const IQStream& in, IQStream& out) { converter.DSP_DDC_Decimate(in, out); });
    }
}

}  // namespace vexo
