#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>
#include <vector>

#include "dsp/angles.hpp"
#include "dsp/fft_plan.hpp"
#include "dsp/liquid.hpp"

namespace vexo {
namespace {

// liquid-dsp plans a prime factor in a time that grows with its square: 30 ms at this size, 18 s at 100,000.
constexpr std::size_t kLargestPlannedPrime = 4096;

// liquid-dsp counts in 32 bits, and a chirp transform needs up to four times its own size.
constexpr std::size_t kLargestSize = std::size_t{1} << 30;

// fft_create_plan is liquid-dsp's own code even in a build with FFTW, whose planner would need a lock.
class LiquidPlan final : public FftPlan {
public:
    explicit LiquidPlan(std::size_t size)
        : input_(size),
          output_(size),
          plan_(fft_create_plan(static_cast<unsigned>(size), input_.data(), output_.data(),
                                LIQUID_FFT_FORWARD, 0)) {
        if (plan_ == nullptr) throw std::bad_alloc();
    }

    ~LiquidPlan() override { fft_destroy_plan(plan_); }

    std::span<std::complex<float>> Input() override { return input_; }

    std::span<const std::complex<float>> Execute() override {
        fft_execute(plan_);
        return output_;
    }

private:
    std::vector<std::complex<float>> input_;
    std::vector<std::complex<float>> output_;
    fftplan plan_;
};

// Bluestein's method: a transform of any size is a convolution with a chirp, which a power of two can do.
class ChirpPlan final : public FftPlan {
public:
    explicit ChirpPlan(std::size_t size)
        : samples_(size), chirp_(size), padded_(std::bit_ceil(2 * size - 1)) {
        const std::span kernel = padded_.Input();
        for (std::size_t k = 0; k < size; ++k) {
            const double half_turns = static_cast<double>(k * k % (2 * size)) / static_cast<double>(size);
            chirp_[k] = std::polar(1.0, -kPi * half_turns);
            kernel[k] = kernel[(kernel.size() - k) % kernel.size()] =
                std::conj(chirp_[k]) / static_cast<float>(kernel.size());
        }
        const std::span bins = padded_.Execute();
        kernel_bins_.assign(bins.begin(), bins.end());
    }

    std::span<std::complex<float>> Input() override { return samples_; }

    std::span<const std::complex<float>> Execute() override {
        const std::span work = padded_.Input();
        std::ranges::fill(work.subspan(samples_.size()), std::complex<float>());
        for (std::size_t k = 0; k < samples_.size(); ++k) work[k] = samples_[k] * chirp_[k];

        // A forward transform between two conjugations is the inverse one.
        const std::span bins = padded_.Execute();
        for (std::size_t k = 0; k < work.size(); ++k) work[k] = std::conj(bins[k] * kernel_bins_[k]);
        const std::span convolved = padded_.Execute();
        for (std::size_t k = 0; k < samples_.size(); ++k) samples_[k] = std::conj(convolved[k]) * chirp_[k];
        return samples_;
    }

private:
    std::vector<std::complex<float>> samples_;
    std::vector<std::complex<float>> chirp_;
    std::vector<std::complex<float>> kernel_bins_;
    LiquidPlan padded_;
};

bool HasLargePrimeFactor(std::size_t size) {
    for (std::size_t factor = 2; factor <= kLargestPlannedPrime && size > 1; ++factor) {
        while (size % factor == 0) size /= factor;
    }
    return size > 1;
}

}  // namespace

std::unique_ptr<FftPlan> MakeLiquidPlan(std::size_t size) {
    if (size > kLargestSize) throw std::length_error("transform too long");
    if (HasLargePrimeFactor(size)) return std::make_unique<ChirpPlan>(size);
    return std::make_unique<LiquidPlan>(size);
}

}  // namespace vexo
