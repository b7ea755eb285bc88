/*
 * Times DSP_DDC_Execute against an oscillator and resampler from liquid-dsp, both working on the
 * same noise block with the same offset and factor. The rows are added while kAdded is
 * initialised, before main runs, and the jobs are called later by the benchmark runner. Each job
 * sets up its state first, so the timed loop holds only the work on one block.
 */
#include <algorithm>
#include <vector>

#include "bench/noise.hpp"
#include "bench/ratio.hpp"
#include "dsp/angles.hpp"
#include "dsp/liquid.hpp"
#include "vexo/dsp.h"

namespace vexo::bench {
namespace {

constexpr unsigned kBlockSamples = 16242;
constexpr double kRateHz = 125e6;
// No simple fraction of the rate, so the oscillator visits its whole table.
constexpr double kOffsetHz = 12.3456789e6;
constexpr float kAttenuationDb = 100;

void DownConvert(benchmark::State& state, float factor) {
    auto values = NoiseBlock(kBlockSamples);
    IQStream in{};
    in.IQSampleData = values.data();
    in.Profile.DataFormat = IQDataFormat_Int16;
    in.StreamInfo.SamplesPerPacket = kBlockSamples;
    IQStream out{};

    DspState* dsp = nullptr;
    DSP_DDC_Config config{kOffsetHz, kRateHz, factor, kBlockSamples};
    // This first Execute is a trial outside the timing. If a step fails, SkipWithError keeps the
    // loop below from making any iteration, and control goes on to DSP_Close.
    if (DSP_Open(&dsp) != RC_Ok || DSP_DDC_Configuration(&dsp, &config, &config) != RC_Ok ||
        DSP_DDC_Execute(&dsp, &in, &out) != RC_Ok) {
        state.SkipWithError("the down-converter does not run");
    }
    for ([[maybe_unused]] auto iteration : state) DSP_DDC_Execute(&dsp, &in, &out);
    DSP_Close(&dsp);
}

void DownConvertWithLiquid(benchmark::State& state, float factor) {
    const auto values = NoiseBlock(kBlockSamples);
    std::vector<std::complex<float>> samples(kBlockSamples);
    std::vector<std::complex<float>> out(kBlockSamples);
    nco_crcf oscillator = nco_crcf_create(LIQUID_NCO);
    // liquid-dsp takes radians per sample: 2 pi * 12.3456789 / 125 is about 0.6206.
    nco_crcf_set_frequency(oscillator, static_cast<float>(kTwoPi * kOffsetHz / kRateHz));
    msresamp_crcf resampler = msresamp_crcf_create(1 / factor, kAttenuationDb);

    for ([[maybe_unused]] auto iteration : state) {
        // Mixing works in place and overwrites the samples, so each iteration has to start from a
        // fresh copy. The copy also converts int16 to float; a complex<float> array may be
        // accessed as pairs of floats.
        std::ranges::copy(values, reinterpret_cast<float*>(samples.data()));
        nco_crcf_mix_block_up(oscillator, samples.data(), samples.data(), kBlockSamples);
        unsigned produced = 0;
        msresamp_crcf_execute(resampler, samples.data(), kBlockSamples, out.data(), &produced);
    }
    msresamp_crcf_destroy(resampler);
    nco_crcf_destroy(oscillator);
}

bool AddFactor(int factor) {
    // The jobs run long after this function has returned, so they capture the factor by value.
    return AddRatio(
        {"DSP_DDC_Execute, factor " + std::to_string(factor),
         [=](benchmark::State& state) { DownConvert(state, static_cast<float>(factor)); },
         "liquid-dsp nco and msresamp",
         [=](benchmark::State& state) { DownConvertWithLiquid(state, static_cast<float>(factor)); },
         RateAtLeast(5)});
}

// AddRatio returns true, so the chain goes on through all four factors.
[[maybe_unused]] const bool kAdded = AddFactor(2) && AddFactor(8) && AddFactor(64) && AddFactor(1024);

}  // namespace
}  // namespace vexo::bench
