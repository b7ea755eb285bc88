#include "dsp/analysis/audio.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <numeric>
#include <optional>
#include <vector>

#include "dsp/angles.hpp"
#include "dsp/fft.hpp"
#include "dsp/window.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

using std::numbers::sqrt2;
using Spectrum = std::vector<std::complex<double>>;

constexpr std::size_t kFewestSamples = 8;

// The window spreads a DC offset over the bins before this one.
constexpr std::size_t kFirstToneBin = 2;

// A Hann-windowed transform scaled to RMS values. The bins from half the sample rate up are 0.
Spectrum MeasureSpectrum(std::span<const double> samples) {
    const std::size_t half = samples.size() / 2;
    Fft fft(samples.size(), FftBackend::Liquid());
    const std::span input = fft.Input();
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double windowed = samples[k] * HannCoefficient(k, samples.size());
        input[k] = static_cast<float>(2 * windowed / sqrt2 / static_cast<double>(half));
    }
    Spectrum spectrum(samples.size());
    std::ranges::copy(fft.Execute().first(half), spectrum.begin());
    return spectrum;
}

// The share of a tone that the window lets into a bin `distance` bins away: |sinc(d) / (1 - d^2)|, and its
// limits where that is 0 / 0.
double HannResponse(double distance) {
    if (distance == 0) return 1;
    if (std::abs(distance) == 1) return 0.5;
    return std::abs(std::sin(kPi * distance) / (kPi * distance) / (1 - distance * distance));
}

// The strongest bin, and its stronger neighbour; or itself again if the two are equal.
struct Peak {
    std::size_t bin;
    std::size_t neighbour;
};

struct Estimate {
    double position;
    double rms;
};

// A tone's place and size follow from the two bins that it lies between. Dividing the strongest bin by the
// window's response at the offset d is the two-bin estimate magnitude (1 - d^2) / sinc(d).
Estimate Interpolate(const Peak& peak, double magnitude, double neighbour_magnitude) {
    const auto bin = static_cast<double>(peak.bin);
    if (peak.neighbour == peak.bin) return {bin, magnitude};
    const double distance = HannPeakOffset(magnitude, neighbour_magnitude);
    return {peak.neighbour > peak.bin ? bin + distance : bin - distance, magnitude / HannResponse(distance)};
}

struct InterpolatedPeak {
    Peak peak;
    Estimate estimate;
};

std::optional<InterpolatedPeak> DSP_FindInterpolatedPeak(const Spectrum& spectrum) {
    std::vector<double> magnitudes(spectrum.size() / 2 + 1);
    for (std::size_t k = kFirstToneBin; k < magnitudes.size(); ++k) magnitudes[k] = std::abs(spectrum[k]);
    const std::size_t bin = std::ranges::max_element(magnitudes) - magnitudes.begin();
    if (bin < kFirstToneBin || std::isinf(magnitudes[bin])) return std::nullopt;

    Peak peak{bin, bin};
    if (magnitudes[bin + 1] > magnitudes[bin - 1]) peak.neighbour = bin + 1;
    if (magnitudes[bin + 1] < magnitudes[bin - 1]) peak.neighbour = bin - 1;
    return InterpolatedPeak{peak, Interpolate(peak, magnitudes[bin], magnitudes[peak.neighbour])};
}

// amplitude * sin(2 pi position k / count + phase)
struct Tone {
    double position;
    double amplitude;
    double phase;
};

// A real tone has mirror images below 0 and above half the sample rate. This takes their leakage out of
// the bins around the tone, and estimates it again.
Tone DSP_EstimateTone(Spectrum spectrum, const InterpolatedPeak& found) {
    const auto& [peak, rough] = found;
    const auto base = Truncate<std::size_t>(rough.position);
    const std::complex<double> image = std::polar(rough.rms, -std::arg(spectrum[base]));
    const double upper_image_position = static_cast<double>(spectrum.size()) - rough.position;
    // The image below 0 leaks in half a turn from `image`, so taking its leakage away is adding `image`'s.
    // The image at count - position leaks in with `image`'s own phase.
    for (std::size_t k = base - 1; k <= base + 2; ++k) {
        spectrum[k] += image * HannResponse(static_cast<double>(k) + rough.position);
        spectrum[k] -= image * HannResponse(static_cast<double>(k) - upper_image_position);
    }
    const auto [position, rms] =
        Interpolate(peak, std::abs(spectrum[peak.bin]), std::abs(spectrum[peak.neighbour]));
    // The window turns the phase of a bin by half a turn for each bin that the tone lies above it, and a
    // quarter turn more makes it the phase of a sine.
    const double distance = position - static_cast<double>(base);
    return {position, rms * sqrt2, std::arg(spectrum[base]) - distance * kPi + kPi / 2};
}

double RmsAboutMean(std::span<const double> values) {
    const auto count = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / count;
    double squares = 0;
    for (const double value : values) squares += (value - mean) * (value - mean);
    return std::sqrt(squares / count);
}

std::vector<double> Subtract(const Tone& tone, std::span<const double> samples) {
    std::vector<double> residual(samples.size());
    const double step = kTwoPi * tone.position / static_cast<double>(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        residual[k] = samples[k] - tone.amplitude * std::sin(static_cast<double>(k) * step + tone.phase);
    }
    return residual;
}

}  // namespace

DSP_AudioResult DSP_AudioAnalysis(std::span<const double> samples, double sample_rate) {
    const bool constant = std::ranges::adjacent_find(samples, std::not_equal_to()) == samples.end();
    if (samples.size() < kFewestSamples || constant) return {};
    Spectrum spectrum = MeasureSpectrum(samples);
    const auto peak = DSP_FindInterpolatedPeak(spectrum);
    if (!peak) return {};

    const Tone tone = DSP_EstimateTone(std::move(spectrum), *peak);
    const double signal_rms = RmsAboutMean(samples);
    const double residual_rms = RmsAboutMean(Subtract(tone, samples));
    return {.Amplitude = tone.amplitude,
            .Frequency = tone.position * (sample_rate / static_cast<double>(samples.size())),
            .SINAD = 20 * std::log10(signal_rms / residual_rms),
            .ResidualRatio = residual_rms / signal_rms};
}

}  // namespace vexo
