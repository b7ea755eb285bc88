#include "dsp/spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "dsp/decibels.hpp"
#include "dsp/detector.hpp"
#include "dsp/samples.hpp"
#include "dsp/window.hpp"
#include "support/numeric.hpp"
#include "support/wire.hpp"

namespace vexo {
namespace {

constexpr Range<std::uint32_t> kSizes{16, 4'194'304};
constexpr Range kIntercepts{0.1F, 1.0F};
constexpr std::uint32_t kFewestTracePoints = 16;

std::uint32_t KeptBinsOf(const DSP_FFT_Config& config) {
    return Truncate<std::uint32_t>(std::ceil(static_cast<float>(config.FFTSize) * config.Intercept));
}

std::uint32_t TracePointsOf(const DSP_FFT_Config& config) {
    return DivideRoundingUp(KeptBinsOf(config), config.DetectionRatio);
}

DSP_FFT_Config Clamp(const DSP_FFT_Config& requested) {
    DSP_FFT_Config config = requested;
    config.FFTSize = kSizes.Clamp(requested.FFTSize);
    config.SamplePts = kSizes.Clamp(requested.SamplePts);
    config.Intercept = kIntercepts.Clamp(requested.Intercept);
    if (requested.DetectionRatio == 0 || requested.TraceDetector == TraceDetector_Bypass) {
        config.DetectionRatio = 1;
    }
    if (requested.DetectionRatio > kSizes.max) config.DetectionRatio = kSizes.max;
    if (requested.WindowType > WindowType_BlackmanNuttall) config.WindowType = WindowType_FlatTop;
    if (requested.TraceDetector > TraceDetector_Bypass) config.TraceDetector = TraceDetector_Max;
    if (TracePointsOf(config) < kFewestTracePoints) {
        config.Intercept = 1;
        config.DetectionRatio = 1;
    }
    return config;
}

template <typename Value>
void LoadWindowed(const Value* values, std::span<const double> window, double scale,
                  std::span<std::complex<float>> input) {
    for (std::size_t k = 0; k < window.size(); ++k) {
        input[k] = {static_cast<float>(values[2 * k] * window[k] * scale),
                    static_cast<float>(values[2 * k + 1] * window[k] * scale)};
    }
}

void FillAxis(double first, double step, std::span<double> frequencies) {
    double next = first;
    for (double& frequency : frequencies) {
        frequency = next;
        next += step;
    }
}

}  // namespace

SpectrumConverter::SpectrumConverter(const DSP_FFT_Config& requested, const FftBackend& backend)
    : config_(Clamp(requested)),
      fft_(config_.FFTSize, backend),
      window_(std::min(config_.FFTSize, config_.SamplePts)),
      power_(KeptBinsOf(config_)),
      level_correction_db_(WindowCorrectionDb(window_.size())) {
    DSP_GetWindowCoefficient(config_.WindowType, window_);
}

std::uint32_t SpectrumConverter::KeptBins() const {
    return KeptBinsOf(config_);
}

std::uint32_t SpectrumConverter::TracePoints() const {
    return TracePointsOf(config_);
}

double SpectrumConverter::RbwRatio() const {
    return WindowWidthBins(config_.WindowType) / static_cast<double>(window_.size());
}

void SpectrumConverter::MeasurePower(const IQStream& stream, double scale, std::span<float> power) {
    const std::span input = fft_.Input();
    const std::size_t loaded = IsSampleFormat(stream.Profile.DataFormat) ? window_.size() : 0;
    VisitSamples(stream, [&](const auto* values) {
        LoadWindowed(values, std::span(window_).first(loaded), scale, input);
    });
    std::ranges::fill(input.subspan(loaded), std::complex<float>());

    const std::span bins = fft_.Execute();
    const std::size_t below_centre = power.size() / 2;
    const auto centre = std::ranges::transform(bins.last(below_centre), power.begin(), BinPower).out;
    std::ranges::transform(bins.first(power.size() - below_centre), centre, BinPower);
}

bool SpectrumConverter::DSP_FFT_IQSToSpectrum(const IQStream& stream, std::span<double> frequencies,
                                              std::span<float> levels) {
    MeasurePower(stream, 1, power_);
    const std::span trace = DSP_ApplySpectrumDetector(power_, config_.DetectionRatio, config_.TraceDetector);

    const double span_hz = config_.Intercept * stream.StreamInfo.SampleRate;
    FillAxis(stream.Profile.CenterFreq - span_hz / 2, span_hz / static_cast<double>(trace.size() - 1),
             CheckedSlice(frequencies, 0, trace.size()));

    const std::span out = CheckedSlice(levels, 0, trace.size());
    // A scale of 0 makes every sample 0 V, and the block a quiet one.
    if (stream.SampleScale == 0) {
        std::ranges::fill(out, PowerToDecibels(0) - level_correction_db_);
        return true;
    }
    // Samples of their own that are no number, or so large that their power is none, give no level.
    const float scale_db = 20 * std::log10(stream.SampleScale);
    int finite = 1;
    std::ranges::transform(trace, out.begin(), [&](float power) {
        const float level_db = PowerToDecibels(power) - level_correction_db_ + scale_db;
        finite &= static_cast<int>(std::isfinite(level_db));
        return level_db;
    });
    return finite != 0;
}

void SpectrumConverter::DSP_FFT_IQSToMagnitude(const IQStream& stream, std::span<double> frequencies,
                                               std::span<float> magnitudes) {
    const std::span bins = CheckedSlice(magnitudes, 0, KeptBins());
    MeasurePower(stream, stream.SampleScale, bins);
    for (float& bin : bins) bin = std::sqrt(bin);

    const std::uint32_t points = TracePoints();
    const std::uint32_t below_centre = points / 2;
    const double step_hz = config_.Intercept * stream.StreamInfo.SampleRate / points;
    FillAxis(stream.Profile.CenterFreq - below_centre * step_hz, step_hz,
             CheckedSlice(frequencies, 0, points));
}

}  // namespace vexo
