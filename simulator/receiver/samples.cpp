/*
 * Makes complex samples in double precision and turns them into integer payloads. Levels are in
 * 16-bit codes, with full scale at 32768, until `Quantise` rescales them to the chosen format.
 * Apart from `Synthesise`, the steps work in place, so their order matters.
 */
#include "simulator/receiver/samples.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vexo::sim {
namespace {

Sample Phasor(double amplitude, long double turns) {
    // Whole turns are dropped before narrowing to double, so a late start time costs no phase
    // precision; -0.25 turns becomes 0.75.
    const double angle = 2 * std::numbers::pi * static_cast<double>(turns - std::floor(turns));
    return {amplitude * std::cos(angle), amplitude * std::sin(angle)};
}

template <typename Code>
Bytes QuantiseAs(std::span<Sample> samples) {
    constexpr double kHighest = std::numeric_limits<Code>::max();
    // 1 for 16 bits, 1/256 for 8 and 65536 for 32: a level of 1000 becomes 3.9 and is rounded to
    // the 8-bit code 4. The rounded codes also replace the samples.
    constexpr double kScale = (kHighest + 1) / 32768;
    Bytes payload(2 * sizeof(Code) * samples.size());
    std::size_t offset = 0;
    for (Sample& sample : samples) {
        for (double* value : {&sample.i, &sample.q}) {
            *value = std::rint(std::clamp(*value * kScale, -kHighest, kHighest));
            Put(payload, offset, static_cast<Code>(*value));
            offset += sizeof(Code);
        }
    }
    return payload;
}

}  // namespace

double Random::Uniform() {
    // Adding one shifts the range to above 0 and up to 1, so a logarithm of the result is finite.
    return static_cast<double>((Bits() >> 11) + 1) * 0x1p-53;
}

// The sum of four uniform values.
double Random::Normal() {
    const std::uint64_t bits = Bits();
    const auto sum =
        static_cast<int>((bits & 0xFFFF) + (bits >> 16 & 0xFFFF) + (bits >> 32 & 0xFFFF) + (bits >> 48));
    // Centred on zero with a standard deviation of 1; the tails end near ±3.46.
    return (sum - 2 * 0xFFFF) * (std::numbers::sqrt3 / 0x10000);
}

std::vector<Sample> Synthesise(const Baseband& baseband, long double start_s, double interval_s,
                               std::size_t count, Random& random) {
    std::vector<Sample> samples(count);
    const double deviation = baseband.noise_rms / std::numbers::sqrt2;
    for (Sample& sample : samples) sample = {deviation * random.Normal(), deviation * random.Normal()};

    for (const Carrier& carrier : baseband.carriers) {
        // Sine and cosine are worked out twice per carrier; after that each sample turns the
        // phasor by one fixed step.
        const Sample turn = Phasor(1, carrier.offset_hz * interval_s);
        Sample phasor = Phasor(carrier.amplitude, carrier.offset_hz * start_s);
        for (Sample& sample : samples) {
            sample.i += phasor.i;
            sample.q += phasor.q;
            phasor = {phasor.i * turn.i - phasor.q * turn.q, phasor.i * turn.q + phasor.q * turn.i};
        }
    }
    return samples;
}

// Scaled so that the matching correction gives back exactly the original.
void Unbalance(std::span<Sample> samples, const IqImbalance& imbalance) {
    // With gain g and phase φ, the matching correction has a `q_scale` of cos φ / g and a
    // `q_share` of sin φ / g.
    Correct(samples, {.q_scale = imbalance.gain / std::cos(imbalance.phase_rad),
                      .q_share = -std::tan(imbalance.phase_rad)});
}

void Correct(std::span<Sample> samples, const QuadratureCorrection& correction) {
    for (Sample& sample : samples) {
        sample = {correction.i_scale * sample.i - correction.q_share * sample.q,
                  correction.q_scale * sample.q};
    }
}

std::size_t BytesPerSample(SampleFormat format) {
    return format == SampleFormat::kInt32 ? 8 : format == SampleFormat::kInt16 ? 4 : 2;
}

Bytes Quantise(std::span<Sample> samples, SampleFormat format) {
    if (format == SampleFormat::kInt32) return QuantiseAs<std::int32_t>(samples);
    if (format == SampleFormat::kInt16) return QuantiseAs<std::int16_t>(samples);
    return QuantiseAs<std::int8_t>(samples);
}

}  // namespace vexo::sim
