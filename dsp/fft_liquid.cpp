#include <new>
#include <vector>

#include "dsp/fft_plan.hpp"
#include "dsp/liquid.hpp"

namespace vexo {
namespace {

// fft_create_plan is liquid-dsp's own code even where it was built with FFTW, whose planner would need a
// lock.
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

    std::span<std::complex<float>> input() override { return input_; }

    std::span<const std::complex<float>> Execute() override {
        fft_execute(plan_);
        return output_;
    }

private:
    std::vector<std::complex<float>> input_;
    std::vector<std::complex<float>> output_;
    fftplan plan_;
};

}  // namespace

std::unique_ptr<FftPlan> MakeLiquidPlan(std::size_t size) {
    return std::make_unique<LiquidPlan>(size);
}

}  // namespace vexo
