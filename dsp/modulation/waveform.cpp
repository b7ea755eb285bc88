#include "dsp/modulation/waveform.hpp"

#include <algorithm>
#include <cmath>

#include "dsp/angles.hpp"
#include "vexo/asd.h"

namespace vexo {
namespace {

// A packed value counts the cosine in whole steps, and keeps the sine within a quarter of a step.
constexpr float kCosineSteps = 16384;
constexpr float kSineShare = 0.25F;

double PackQuadrature(double angle) {
    return (std::floor(kCosineSteps * std::cos(angle)) + kSineShare * std::sin(angle)) / kCosineSteps;
}

}  // namespace

std::complex<double> UnpackQuadrature(float packed) {
    const float steps = packed * kCosineSteps;
    const float whole = std::round(steps);
    return {whole / kCosineSteps, (steps - whole) / kSineShare};
}

template <typename Shape>
void WaveformGenerator::FillFromAngle(double step, Shape shape, std::span<float> out) {
    step_ = step;
    for (float& value : out) {
        value = static_cast<float>(shape(phase_));
        phase_ += step_;
    }
}

void WaveformGenerator::FillSawtooth(double step, std::span<float> out) {
    step_ = step;
    for (float& value : out) {
        value = static_cast<float>(phase_);
        phase_ += step_;
        if (phase_ >= 0.5) phase_ -= 1;
    }
}

void WaveformGenerator::FillTriangle(double step, std::span<float> out) {
    // A fall that the last call left unfinished keeps its slope.
    if (!(step_ < 0)) step_ = step;
    const auto turn_at = [&](double limit) {
        step_ = -step_;
        phase_ = 2 * limit - phase_;
    };
    for (float& value : out) {
        value = static_cast<float>(phase_);
        phase_ += step_;
        if (phase_ >= 0.5) turn_at(0.5);
        if (phase_ < -0.5) turn_at(-0.5);
    }
}

void WaveformGenerator::ASD_GenerateSignalWaveform(const Waveform& waveform, std::span<float> out) {
    if (waveform.reset == 1) phase_ = 0;
    const double cycles = waveform.frequency_hz / waveform.sample_rate_hz;
    const double radians = kTwoPi * waveform.frequency_hz / waveform.sample_rate_hz;
    const auto sine = [](double angle) { return std::sin(angle); };
    const auto cosine = [](double angle) { return std::cos(angle); };
    switch (waveform.type) {
        case WaveType_Sine: FillFromAngle(radians, sine, out); break;
        case WaveType_Cosine: FillFromAngle(radians, cosine, out); break;
        case WaveType_Sawtooth: FillSawtooth(cycles, out); break;
        case WaveType_Triangle: FillTriangle(cycles, out); break;
        case WaveType_Quadrature: FillFromAngle(radians, PackQuadrature, out); break;
        default: std::ranges::fill(out, 0.0F);
    }
}

}  // namespace vexo
