/*
 * Builds two kinds of FIR filter and runs samples through them one at a time. The factories force
 * most of a request into the supported ranges and give the filter a gain of 1 for a steady signal:
 * the Gaussian's taps are normalised beforehand, the Kaiser filter is scaled afterwards. The real
 * and the complex run share `Step`, and so one history of samples, which carries on from call to
 * call until a reset.
 */
#include "dsp/low_pass.hpp"

#include <cmath>
#include <new>

#include "dsp/angles.hpp"
#include "dsp/liquid.hpp"
#include "dsp/samples.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr Range kKaiserTaps{1, 200};
constexpr Range kGaussianTaps{61, 200};
constexpr Range kGaussianCutOffs{0.02F, 0.08F};
constexpr double kRootOfLn2 = 0.83255;

// A range whose ends are excluded, and what replaces a value at or beyond each. A NaN counts as too low.
struct OpenRange {
    Range<float> ends;
    Range<float> replacements;

    // With the cut-offs below, 0.45 passes unchanged, 0.5 becomes 0.4 and 0 becomes 0.1.
    float Hold(float value) const {
        if (value >= ends.max) return replacements.max;
        return value > ends.min ? value : replacements.min;
    }
};

constexpr OpenRange kCutOffs{{0.0F, 0.5F}, {0.1F, 0.4F}};
constexpr OpenRange kAttenuationsDb{{0.0F, 150.0F}, {1.0F, 150.0F}};
constexpr OpenRange kFractionalDelays{{-0.5F, 0.5F}, {-0.4F, 0.4F}};

firfilt_crcf CreateFromTaps(std::vector<float> taps) {
    return firfilt_crcf_create(taps.data(), static_cast<unsigned>(taps.size()));
}

firfilt_crcf CreateKaiser(const DSP_LPF_Config& config) {
    // liquid-dsp's Kaiser window of one point is a NaN.
    if (config.Taps == 1) return CreateFromTaps({1.0F});
    return firfilt_crcf_create_kaiser(config.Taps, config.CutOff, config.Attenuation, config.FractionalDelay);
}

void ScaleToUnityGain(firfilt_crcf filter) {
    std::complex<float> response;
    // The response at frequency 0 is the sum of the taps. If they sum to 25, the scale becomes
    // 0.04.
    firfilt_crcf_freqresponse(filter, 0, &response);
    firfilt_crcf_set_scale(filter, 1 / static_cast<float>(std::abs(std::complex<double>(response))));
}

// The largest odd number of taps up to `count`, which is at least 1. They sum to 1.
std::vector<float> DSP_DesignGaussianFIR(double cut_off, std::size_t count) {
    // A count of 161 puts the centre at 80 and gives 161 taps; 100 puts it at 49 and gives 99.
    const std::size_t centre = (count - 1) / 2;
    // A Gaussian's spectrum is a Gaussian too, and this width puts it 3 dB down at the cut-off. A
    // cut-off of 0.02 gives a sigma of about 6.6 samples.
    const double sigma = kRootOfLn2 / (2 * cut_off * kPi);
    std::vector<float> taps(2 * centre + 1);
    double half_sum = 0;
    for (std::size_t i = 0; i <= centre; ++i) {
        const double distance = static_cast<double>(centre - i) / sigma;
        taps[i] = taps[2 * centre - i] = static_cast<float>(std::exp(-0.5 * distance * distance));
        half_sum += taps[i];
    }
    // Doubling counts the centre tap twice, so one of the two is taken off.
    const double sum = 2 * half_sum - taps[centre];
    for (float& tap : taps) tap = static_cast<float>(tap / sum);
    return taps;
}

}  // namespace

void LowPassFilter::Destroy::operator()(firfilt_crcf filter) const {
    firfilt_crcf_destroy(filter);
}

LowPassFilter::LowPassFilter(const DSP_LPF_Config& config, firfilt_crcf filter)
    : config_(config), filter_(filter) {
    // Both factories come through here, so a null from liquid-dsp becomes an exception before the
    // filter is used.
    if (!filter_) throw std::bad_alloc();
}

LowPassFilter LowPassFilter::DSP_LPF_Configuration(const DSP_LPF_Config& requested) {
    const DSP_LPF_Config config{.Taps = kKaiserTaps.Clamp(requested.Taps),
                                .CutOff = kCutOffs.Hold(requested.CutOff),
                                .Attenuation = kAttenuationsDb.Hold(requested.Attenuation),
                                .FractionalDelay = kFractionalDelays.Hold(requested.FractionalDelay),
                                .Points = requested.Points};
    LowPassFilter kaiser(config, CreateKaiser(config));
    ScaleToUnityGain(kaiser.filter_.get());
    return kaiser;
}

LowPassFilter LowPassFilter::DSP_LPF_ConfigureGaussian(double cut_off, std::int32_t taps,
                                                       std::uint32_t points) {
    const DSP_LPF_Config config{.Taps = kGaussianTaps.Clamp(taps),
                                .CutOff = kGaussianCutOffs.Clamp(static_cast<float>(cut_off)),
                                .Points = points};
    return {config, CreateFromTaps(DSP_DesignGaussianFIR(config.CutOff, config.Taps))};
}

void LowPassFilter::DSP_LPF_Reset() {
    firfilt_crcf_reset(filter_.get());
}

std::complex<float> LowPassFilter::Step(std::complex<float> sample) {
    firfilt_crcf_push(filter_.get(), sample);
    std::complex<float> result;
    firfilt_crcf_execute(filter_.get(), &result);
    return result;
}

void LowPassFilter::DSP_LPF_Execute_Real(std::span<const float> in, std::span<float> out) {
    for (std::size_t k = 0; k < in.size(); ++k) out[k] = Step(in[k]).real();
}

IQStream LowPassFilter::DSP_LPF_Execute_Complex(const IQStream& in) {
    // The block length is `Points`, whatever the packet says, so `in` must hold at least that many
    // samples.
    output_.resize(config_.Points);
    VisitSamples(in, [&](const auto* values) {
        for (std::size_t k = 0; k < output_.size(); ++k) {
            output_[k] = Step({static_cast<float>(values[2 * k]), static_cast<float>(values[2 * k + 1])});
        }
    });
    // The copy keeps the rest of the stream's description. Its samples stay in this filter's
    // buffer, which the next call overwrites.
    IQStream out = in;
    out.IQSampleData = output_.data();
    out.Profile.DataFormat = IQDataFormat_Float;
    return out;
}

}  // namespace vexo
