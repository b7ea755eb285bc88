#include "dsp/ddc/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/angles.hpp"
#include "dsp/oscillator_table.hpp"
#include "dsp/simd.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

// The top bits of the phase index the table.
constexpr unsigned kIndexShift = 32 - kOscillatorBits;

// Samples are converted and then mixed this many at a time, while they are still in the nearest cache.
constexpr std::size_t kChunkSamples = 1024;

// Mixes in place. Both loops round alike, so it does not matter which of them a sample falls to.
VEXO_CLONED_FOR("avx2")
void Rotate(Sample* samples, std::size_t count, const Sample* table, std::uint32_t phase,
            std::uint32_t step) {
    // A table entry moves as one 64-bit word.
    using EntryVector = std::uint64_t __attribute__((vector_size(sizeof(SampleVector))));
    const auto next_entry = [&] {
        std::uint64_t entry = 0;
        std::memcpy(&entry, &table[phase >> kIndexShift], sizeof entry);
        phase += step;
        return entry;
    };

    // Four samples at a time: with the entries (c, s), cosines holds (c, -c) and sines (s, s) for each
    // sample, and the samples with I and Q swapped meet the cosines. So each pair becomes
    // (I s + Q c, Q s - I c), the same products in the same order as the loop for the rest below.
    std::size_t done = 0;
    for (; done + kVectorSamples <= count; done += kVectorSamples) {
        const EntryVector entries = {next_entry(), next_entry(), next_entry(), next_entry()};
        const auto cos_sin = reinterpret_cast<SampleVector>(entries);
        const SampleVector cosines = __builtin_shufflevector(cos_sin, -cos_sin, 0, 8, 2, 10, 4, 12, 6, 14);
        const SampleVector sines = __builtin_shufflevector(cos_sin, cos_sin, 1, 1, 3, 3, 5, 5, 7, 7);
        SampleVector iq;
        std::memcpy(&iq, samples + done, sizeof iq);
        iq = iq * sines + __builtin_shufflevector(iq, iq, 1, 0, 3, 2, 5, 4, 7, 6) * cosines;
        std::memcpy(static_cast<void*>(samples + done), &iq, sizeof iq);
    }
    for (; done < count; ++done, phase += step) {
        const float cosine = table[phase >> kIndexShift].real();
        const float sine = table[phase >> kIndexShift].imag();
        const Sample iq = samples[done];
        samples[done] = {iq.real() * sine + iq.imag() * cosine, iq.imag() * sine - iq.real() * cosine};
    }
}

}  // namespace

std::uint32_t PhaseStep(double frequency_hz, double sample_rate_hz) {
    const auto radians = static_cast<float>(kTwoPi * frequency_hz / sample_rate_hz);
    const double step = radians / kTwoPi * std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(Truncate<std::int64_t>(step));
}

void Mixer::Tune(double offset_hz, double sample_rate_hz) {
    on_ = offset_hz != 0;
    phase_step_ = PhaseStep(offset_hz, sample_rate_hz);
    Reset();
}

std::span<Sample> Mixer::Run(const SampleBlock& block) {
    if (oscillator_.empty()) oscillator_ = OscillatorTable();
    if (output_.size() < block.count) output_.resize(block.count);
    input_format_ = block.format;

    for (std::size_t first = 0; first < block.count; first += kChunkSamples) {
        const auto chunk = std::span(output_).subspan(first, std::min(kChunkSamples, block.count - first));
        block.Read(first, chunk);
        Rotate(chunk.data(), chunk.size(), oscillator_.data(), phase_, phase_step_);
        phase_ += phase_step_ * static_cast<std::uint32_t>(chunk.size());
    }
    return {output_.data(), block.count};
}

}  // namespace vexo
