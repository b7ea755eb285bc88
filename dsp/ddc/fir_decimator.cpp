#include "dsp/ddc/fir_decimator.hpp"

#include <algorithm>
#include <cstring>

#include "dsp/simd.hpp"

namespace vexo {
namespace {

// New samples enter the window this many at a time, so that it stays in the nearest cache.
constexpr std::size_t kChunkSamples = 2048;

// Outputs computed side by side: enough independent sums to keep the multipliers busy.
constexpr std::size_t kBatchOutputs = 8;

// Each output adds its products in the same order, whatever the size of its batch. A tap is stored once for
// I and once for Q, so one multiplication weighs both, and each of the four pairs of lanes sums every fourth
// tap. Adding the two halves of the vector, and then the two pairs that are left, gives I and Q. Weighing the
// oldest sample by the first tap is the convolution itself, since the taps are symmetric.
template <std::size_t kOutputs>
[[gnu::always_inline]] inline void FilterBatch(std::span<const Sample> taps, const Sample* window,
                                               std::size_t factor, Sample* out) {
    SampleVector sums[kOutputs] = {};
    for (std::size_t tap = 0; tap < taps.size(); tap += kVectorSamples) {
        SampleVector weights;
        std::memcpy(&weights, &taps[tap], sizeof weights);
#pragma GCC unroll 8
        for (std::size_t k = 0; k < kOutputs; ++k) {
            SampleVector samples;
            std::memcpy(&samples, window + k * factor + tap, sizeof samples);
            sums[k] += weights * samples;
        }
    }
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kOutputs; ++k) {
        const auto halves = __builtin_shufflevector(sums[k], sums[k], 0, 1, 2, 3) +
                            __builtin_shufflevector(sums[k], sums[k], 4, 5, 6, 7);
        out[k] = {halves[0] + halves[2], halves[1] + halves[3]};
    }
}

// Output k weighs the samples from window[k * factor] on.
VEXO_CLONED_FOR("fma")
void Filter(std::span<const Sample> taps, const Sample* window, std::size_t factor, std::span<Sample> out) {
    std::size_t done = 0;
    for (; done + kBatchOutputs <= out.size(); done += kBatchOutputs) {
        FilterBatch<kBatchOutputs>(taps, window + done * factor, factor, &out[done]);
    }
    for (; done < out.size(); ++done) FilterBatch<1>(taps, window + done * factor, factor, &out[done]);
}

}  // namespace

FirDecimator::FirDecimator(std::span<const float> taps, std::size_t factor)
    : factor_(factor), taps_(taps.size()), window_(taps.size() + kChunkSamples) {
    std::ranges::transform(taps, taps_.begin(), [](float tap) { return Sample(tap, tap); });
    Reset();
}

void FirDecimator::Reset() {
    filled_ = taps_.size() - factor_;
    std::fill_n(window_.begin(), filled_, Sample{});
}

std::span<Sample> FirDecimator::Run(const SampleBlock& block, std::span<Sample> out) {
    std::size_t produced = 0;
    for (std::size_t first = 0; first < block.count; first += kChunkSamples) {
        const std::size_t count = std::min(kChunkSamples, block.count - first);
        block.Read(first, std::span(window_).subspan(filled_, count));
        filled_ += count;

        const std::size_t outputs = (filled_ + factor_ - taps_.size()) / factor_;
        if (outputs == 0) continue;
        Filter(taps_, window_.data(), factor_, out.subspan(produced, outputs));
        produced += outputs;

        filled_ -= outputs * factor_;
        std::memmove(window_.data(), &window_[outputs * factor_], filled_ * sizeof(Sample));
    }
    return out.first(produced);
}

}  // namespace vexo
