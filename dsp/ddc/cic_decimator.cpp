#include "dsp/ddc/cic_decimator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr int kFractionBits = 8;
constexpr int kWordBits = 64;

// Each running sum widens the values by log2(factor) bits. This says where to drop low bits so that the next
// sum still fits, and how to undo what the sums and the fixed-point fraction added beyond those bits.
struct Scaling {
    std::array<int, CicDecimator::kOrder> shifts{};  // to the right, after each sum
    float gain = 1;                                  // brings the last sum back to the input's scale
};

int SampleBits(std::uint32_t format) {
    switch (format) {
        case IQDataFormat_Int8: return 8;
        case IQDataFormat_Int32: return 32;
        default: return 16;
    }
}

Scaling PlanScaling(std::size_t factor, std::uint32_t format) {
    const int growth = std::countr_zero(factor);
    const int sample_bits = SampleBits(format);
    int width = sample_bits + kFractionBits;
    Scaling scaling;
    for (int& shift : scaling.shifts) {
        width += growth;
        if (width + growth >= kWordBits) shift = 2 * growth;
        width -= shift;
    }
    scaling.gain = std::ldexp(1.0F, sample_bits - width);
    return scaling;
}

std::int64_t ToFixedPoint(float value) {
    return Truncate<std::int64_t>(value * (1 << kFractionBits));
}

}  // namespace

CicDecimator::CicDecimator(std::size_t factor) : look_back_(factor) {}

void CicDecimator::Reset() {
    integrators_ = {};
    std::ranges::fill(look_back_, Integrators{});
    position_ = 0;
}

std::span<Sample> CicDecimator::Run(std::span<Sample> samples, std::uint32_t original_format) {
    const Scaling scaling = PlanScaling(look_back_.size(), original_format);
    std::size_t produced = 0;
    for (const Sample sample : samples) {
        std::array iq = {ToFixedPoint(sample.real()), ToFixedPoint(sample.imag())};
        Integrators& earlier = look_back_[position_];
        for (std::size_t stage = 0; stage < kOrder; ++stage) {
            for (std::size_t channel = 0; channel < iq.size(); ++channel) {
                const std::uint64_t total = integrators_[stage][channel] += iq[channel];
                iq[channel] =
                    static_cast<std::int64_t>(total - earlier[stage][channel]) >> scaling.shifts[stage];
                earlier[stage][channel] = total;
            }
        }
        // The first of each group is kept, but given only when the group is complete, so that a call that
        // ends within a group leaves it to the next.
        if (position_ == 0) {
            pending_ = Sample(static_cast<float>(iq[0]), static_cast<float>(iq[1])) * scaling.gain;
        }
        if (++position_ == look_back_.size()) {
            position_ = 0;
            samples[produced++] = pending_;
        }
    }
    return samples.first(produced);
}

}  // namespace vexo
