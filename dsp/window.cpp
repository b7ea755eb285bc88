/*
 * Computes window coefficients for FFTs and weights interleaved IQ samples with them. The flat-top
 * and Blackman-Nuttall windows share one cosine sum over different weights, and the second is
 * scaled to the gain of the first. Hann has a closed form of its own and no such scaling.
 */
#include "dsp/window.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/angles.hpp"
#include "dsp/samples.hpp"

namespace vexo {
namespace {

// The weights of cos 0x, cos 1x, cos 2x and so on.
constexpr std::array kFlatTop{0.21557895, -0.41663158, 0.277263158, -0.083578947, 0.006947368};
constexpr std::array kBlackmanNuttall{0.3635819, -0.4891775, 0.1365995, -0.0106411};

// Taking this off gives Blackman-Nuttall the flat-top's gain, so one level correction serves both.
constexpr double kBlackmanNuttallExcessDb = 4.5;

double CosineSum(std::span<const double> weights, double angle) {
    double sum = weights[0];
    for (std::size_t harmonic = 1; harmonic < weights.size(); ++harmonic) {
        sum += weights[harmonic] * std::cos(static_cast<double>(harmonic) * angle);
    }
    return sum;
}

}  // namespace

double WindowValue(std::uint32_t type, double angle) {
    if (type == WindowType_FlatTop) return CosineSum(kFlatTop, angle);
    // 4.5 dB is a divisor of about 1.679. It brings this window's mean weight from 0.3636 to
    // 0.2166, next to the flat-top's 0.2156.
    return CosineSum(kBlackmanNuttall, angle) / std::pow(10.0, kBlackmanNuttallExcessDb / 20);
}

// At a length of 2048 the first two terms give 66.23 - 13.33 = 52.90 dB, and the last one accounts
// for volts squared against milliwatts.
float WindowCorrectionDb(std::size_t length) {
    return static_cast<float>(20 * std::log10(static_cast<double>(length)) - kFlatTopLossDb -
                              10 * std::log10(kMilliwattsPerSquareVolt));
}

// Dividing by `count`, not `count` - 1, makes it periodic: a count of 4 gives 0, 0.5, 1, 0.5, and
// the next 0 belongs to the following period.
double HannCoefficient(std::size_t k, std::size_t count) {
    return 0.5 * (1 - std::cos(static_cast<double>(k) * (kTwoPi / static_cast<double>(count))));
}

void DSP_GetWindowCoefficient(std::uint32_t type, std::span<double> window) {
    switch (type) {
        case WindowType_FlatTop:
        case WindowType_BlackmanNuttall:
            for (std::size_t k = 0; k < window.size(); ++k) {
                const double angle = static_cast<double>(k) * kTwoPi / static_cast<double>(window.size());
                window[k] = WindowValue(type, angle);
            }
            break;
        case WindowType_Hann:
            for (std::size_t k = 0; k < window.size(); ++k) window[k] = HannCoefficient(k, window.size());
            break;
        default: std::ranges::fill(window, 1.0);
    }
}

// The window's length sets the work: `samples` and `out` must each hold twice as many values as
// `window` has coefficients.
void DSP_Windowing(std::uint32_t format, const void* samples, std::span<const double> window,
                   std::span<double> out) {
    if (!IsSampleFormat(format)) return;
    VisitSamples(format, samples, [&](const auto* values) {
        for (std::size_t k = 0; k < window.size(); ++k) {
            out[2 * k] = values[2 * k] * window[k];
            out[2 * k + 1] = values[2 * k + 1] * window[k];
        }
    });
}

}  // namespace vexo
