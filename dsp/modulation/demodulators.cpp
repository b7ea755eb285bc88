#include "dsp/modulation/demodulators.hpp"

#include <numeric>

#include "dsp/angles.hpp"
#include "dsp/samples.hpp"
#include "dsp/window.hpp"

namespace vexo {
namespace {

// Hosts know this failure as -8, although the down-converter reports it as RC_SampleFormatInvalid.
constexpr Status kUnknownFormat = RC_BusTransferFailed;

double Mean(std::span<const float> values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The mean magnitude, weighted by a window so that unfinished periods at the block's ends hardly count.
double CarrierLevel(std::span<const float> magnitudes) {
    double sum = 0;
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        sum += magnitudes[k] * static_cast<float>(HannCoefficient(k, magnitudes.size()));
    }
    return 2 * sum / static_cast<double>(magnitudes.size());
}

}  // namespace

Status FmDemodulator::ASD_Demodulate_FM(const IQStream& stream, bool reset, std::span<float> frequencies,
                                        double& mean_hz) {
    if (reset) previous_ = 0;
    if (!IsSampleFormat(stream.Profile.DataFormat)) return kUnknownFormat;
    const auto period = static_cast<float>(1 / stream.StreamInfo.SampleRate);
    const auto hz_per_radian = static_cast<float>(1 / (kTwoPi * period));
    VisitSamples(stream, [&](const auto* values) {
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            const std::complex<double> sample(values[2 * k], values[2 * k + 1]);
            frequencies[k] = static_cast<float>(std::arg(sample * std::conj(previous_)) * hz_per_radian);
            previous_ = sample;
        }
    });
    mean_hz = Mean(frequencies.subspan(reset && !frequencies.empty() ? 1 : 0));
    return RC_Ok;
}

void ASD_Demodulate_AM(const IQStream& stream, std::span<float> out) {
    if (out.empty()) return;
    VisitSamples(stream, [&](const auto* values) {
        for (std::size_t k = 0; k < out.size(); ++k) {
            const double i = static_cast<float>(values[2 * k]) * stream.SampleScale;
            const double q = static_cast<float>(values[2 * k + 1]) * stream.SampleScale;
            out[k] = static_cast<float>(std::sqrt(i * i + q * q));
        }
    });
    const double carrier = CarrierLevel(out);
    for (float& value : out) value = carrier == 0 ? 0 : static_cast<float>((value - carrier) / carrier);
}

}  // namespace vexo
