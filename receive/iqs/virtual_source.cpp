/*
 * Synthesizes a block of IQ samples in memory for a bus without an instrument. Noise is drawn
 * first, then a sine and cosine pair is added to it and written in the wire's format. Both buffers
 * are kept between calls.
 */
#include "receive/iqs/virtual_source.hpp"

#include "dsp/angles.hpp"
#include "dsp/noise.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

// I and Q get the same noise.
template <typename Value>
void WriteTone(double amplitude, double samples_per_period, std::span<const float> noise,
               std::vector<std::uint8_t>& block) {
    using Pair = std::array<Value, 2>;
    block.resize(noise.size() * sizeof(Pair));
    const WireWriter write(block);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        const double phase = kTwoPi * static_cast<double>(i) / samples_per_period;
        write(i * sizeof(Pair), Pair{Truncate<Value>(amplitude * std::sin(phase) + noise[i]),
                                     Truncate<Value>(amplitude * std::cos(phase) + noise[i])});
    }
}

}  // namespace

MutableBytes VirtualIqSource::IQS_GenerateVirtualIQ(const IQS_Profile& profile) {
    constexpr double kSilentLevelDbm = -140;
    constexpr double kSamplesPerPeriod = 100;
    noise_.resize(profile.SampleCount);
    DSP_GetWhiteGaussianNoise(noise_);
    if (profile.DataFormat == IQDataFormat_Int32) {
        // A whole turn for each sample, so this tone stands still.
        WriteTone<std::int32_t>(profile.RefLevel, 1, noise_, block_);
    } else {
        // The amplitude grows by 2 counts a dB: a reference level of -10 dBm gives 2 * 130 = 260,
        // and -140 dBm leaves only noise.
        WriteTone<std::int16_t>(2 * (profile.RefLevel - kSilentLevelDbm), kSamplesPerPeriod, noise_, block_);
    }
    return block_;
}

}  // namespace vexo
