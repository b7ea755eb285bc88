#include "receive/meas/tone_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "dsp/decibels.hpp"
#include "dsp/window.hpp"

namespace vexo {
namespace {

// The receiver's filters are still settling during these.
constexpr std::size_t kSkippedSamples = 512;

double MEAS_ComputeMeanIQMagnitude(ToneBlock block) {
    constexpr std::size_t kEnd = kToneSamples / 2;
    double sum = 0;
    for (std::size_t k = kSkippedSamples; k < kEnd; ++k) {
        const double in_phase = block[2 * k];
        const double quadrature = block[2 * k + 1];
        sum += std::sqrt(in_phase * in_phase + quadrature * quadrature);
    }
    return sum / (kEnd - kSkippedSamples);
}

// Through a Hann window, from the lowest frequency up.
std::vector<double> Magnitudes(ToneBlock block, const FftBackend& backend) {
    constexpr std::size_t kUsed = kToneSamples - kSkippedSamples;
    const auto used = block.last<2 * kUsed>();
    Fft fft(kToneSamples, backend);
    const auto input = fft.Input();
    for (std::size_t k = 0; k < kUsed; ++k) {
        const double weight = HannCoefficient(k, kUsed);
        input[k] = {static_cast<float>(2 * used[2 * k] * weight / kUsed),
                    static_cast<float>(2 * used[2 * k + 1] * weight / kUsed)};
    }
    std::ranges::fill(input.subspan(kUsed), 0.0F);

    const auto bins = fft.Execute();
    std::vector<double> magnitudes(kToneSamples);
    for (std::size_t k = 0; k < kToneSamples; ++k) {
        magnitudes[k] = std::abs(std::complex<double>(bins[(k + kToneSamples / 2) % kToneSamples]));
    }
    return magnitudes;
}

}  // namespace

double TonePowerDbm(ToneBlock block, float sample_scale) {
    constexpr double kDbmOfOneVolt = 13.01;
    // A block of zeros reads at the floor, as a quiet sweep does.
    const double magnitude = FlooredMagnitude(MEAS_ComputeMeanIQMagnitude(block));
    return 20 * std::log10(magnitude) + 20.0 * std::log10(sample_scale) + kDbmOfOneVolt;
}

double TonePosition(ToneBlock block, const FftBackend& backend) {
    const std::vector<double> magnitudes = Magnitudes(block, backend);
    const auto peak = std::ranges::max_element(magnitudes);
    const auto bin = static_cast<double>(peak - magnitudes.begin());
    if (peak == magnitudes.begin() || peak + 1 == magnitudes.end()) return bin;

    const double below = peak[-1];
    const double above = peak[1];
    if (below == above) return bin;
    return below > above ? bin - HannPeakOffset(*peak, below) : bin + HannPeakOffset(*peak, above);
}

}  // namespace vexo
