#include "receive/factory/qdc_estimator.hpp"

#include <cmath>
#include <complex>

#include "dsp/angles.hpp"
#include "dsp/decibels.hpp"
#include "dsp/window.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

using Spectrum = std::span<const std::complex<float>>;

struct SpectrumPeak {
    float amplitude;
    float phase;  // known only up to half a turn
};

// The signal was real, so the lower half holds it all. A silent one leaves `bin` as it is.
SpectrumPeak CAL_FindSpectrumPeak(Spectrum spectrum, std::size_t& bin) {
    float strongest = 0;
    for (std::size_t candidate = 0; candidate < spectrum.size() / 2; ++candidate) {
        if (const float power = BinPower(spectrum[candidate]); power > strongest) {
            strongest = power;
            bin = candidate;
        }
    }
    return {std::sqrt(strongest), std::atan(spectrum[bin].imag() / spectrum[bin].real())};
}

float CutToFourDecimals(float term) {
    constexpr double kSteps = 10000;
    return static_cast<float>(Truncate<std::int32_t>(term * kSteps) / kSteps);
}

QdcTerms TermsFrom(const SpectrumPeak& in_phase, const SpectrumPeak& quadrature) {
    if (in_phase.amplitude == 0 || quadrature.amplitude == 0) return {};
    const float lead = in_phase.phase - quadrature.phase;
    const float ratio = in_phase.amplitude / quadrature.amplitude;
    const float scale = std::abs(std::sin(lead)) * in_phase.amplitude / quadrature.amplitude;
    const float share =
        lead < 0 ? static_cast<float>(-std::cos(lead + kPi) * ratio) : -std::cos(lead) * ratio;
    return {.second = CutToFourDecimals(scale), .third = CutToFourDecimals(share)};
}

// Of a bin of volts through the flat-top window, in dBm.
float LevelOf(Spectrum spectrum, std::size_t bin) {
    return PowerToDecibels(BinPower(spectrum[bin])) - WindowCorrectionDb(spectrum.size());
}

}  // namespace

QdcEstimator::QdcEstimator(std::size_t samples, const FftBackend& backend)
    : window_(samples), fft_(samples, backend) {
    DSP_GetWindowCoefficient(WindowType_FlatTop, window_);
}

Spectrum QdcEstimator::SpectrumOf(IqPairs block, std::size_t component, DcOffset offset) {
    const std::size_t samples = window_.size();
    double mean = 0;
    if (offset == DcOffset::kRemoved) {
        for (std::size_t k = 0; k < samples; ++k) mean += block[2 * k + component];
        mean /= static_cast<double>(samples);
    }
    const auto input = fft_.Input();
    for (std::size_t k = 0; k < samples; ++k) {
        input[k] = static_cast<float>((block[2 * k + component] - mean) * window_[k]);
    }
    return fft_.Execute();
}

QdcEstimator::Estimate QdcEstimator::CAL_QDC_Estimate(IqPairs block, DcOffset offset) {
    std::size_t bin = 0;
    const SpectrumPeak in_phase = CAL_FindSpectrumPeak(SpectrumOf(block, 0, offset), bin);
    const SpectrumPeak quadrature = CAL_FindSpectrumPeak(SpectrumOf(block, 1, offset), bin);
    return {TermsFrom(in_phase, quadrature), bin};
}

Spectrum QdcEstimator::CorrectedSpectrum(IqPairs block, const QdcTerms& terms, float scale) {
    const auto input = fft_.Input();
    for (std::size_t k = 0; k < window_.size(); ++k) {
        const double in_phase = block[2 * k];
        const double quadrature = block[2 * k + 1];
        input[k] = {static_cast<float>((in_phase - terms.third * quadrature) * window_[k] * scale),
                    static_cast<float>(terms.second * quadrature * window_[k] * scale)};
    }
    return fft_.Execute();
}

Status CAL_QDC_GetOptParam(const IQStream& stream, CAL_QDCOptParam& result) {
    const std::size_t samples = stream.StreamInfo.SamplesPerPacket;
    if (stream.IQSampleData == nullptr || samples < 2) return RC_Failed;
    const IqPairs block(static_cast<const std::int16_t*>(stream.IQSampleData), 2 * samples);

    QdcEstimator estimator(samples, FftBackend::Liquid());
    const auto [terms, tone_bin] = estimator.CAL_QDC_Estimate(block, QdcEstimator::DcOffset::kKept);
    const Spectrum corrected = estimator.CorrectedSpectrum(block, terms, stream.SampleScale);

    // The two halves are mirrored about the centre. The last bin of an odd count belongs to neither.
    const std::size_t half = samples / 2;
    const float tone_dbm = LevelOf(corrected, tone_bin);
    const float image_dbm = LevelOf(corrected, (2 * half - tone_bin) % (2 * half));
    const double rate_hz = stream.StreamInfo.SampleRate;

    // Field by field, because a host's record may end with its last field.
    result.CenterFreq = stream.Profile.CenterFreq;
    result.ToneFreq = (stream.Profile.CenterFreq - rate_hz * 0.5) +
                      rate_hz / static_cast<double>(samples) * static_cast<double>(half + tone_bin);
    result.RefLevel = static_cast<float>(stream.Profile.RefLevel);
    result.ToneLevel = tone_dbm;
    result.QDCTerm1 = terms.first;
    result.QDCTerm2 = terms.second;
    result.QDCTerm3 = terms.third;
    result.ImageRejection = tone_dbm - image_dbm;
    return RC_Ok;
}

}  // namespace vexo
