#pragma once

#include <complex>
#include <cstdint>
#include <span>

namespace vexo {

struct Waveform {
    std::uint32_t type;  // a WaveType
    double frequency_hz;
    double sample_rate_hz;
    std::int32_t reset;  // 1 starts from phase 0
};

// The modulating signal. Each call continues the last.
class WaveformGenerator {
public:
    void ASD_GenerateSignalWaveform(const Waveform& waveform, std::span<float> out);

private:
    template <typename Shape>
    void FillFromAngle(double step, Shape shape, std::span<float> out);
    void FillSawtooth(double step, std::span<float> out);
    void FillTriangle(double step, std::span<float> out);

    // In radians, but for the sawtooth and the triangle the next value itself.
    double phase_ = 0;
    double step_ = 1;
};

// The cosine, as the real part, and the sine that one value of WaveType_Quadrature holds.
std::complex<double> UnpackQuadrature(float packed);

}  // namespace vexo
