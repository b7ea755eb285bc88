// The signal behind the converter. Amplitudes are in 16-bit codes throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "simulator/bytes.hpp"
#include "simulator/receiver/record.hpp"
#include "simulator/receiver/scene.hpp"

namespace vexo::sim {

struct Carrier {
    double offset_hz = 0;  // from the tuning
    double amplitude = 0;
};

struct Baseband {
    std::vector<Carrier> carriers;
    double noise_rms = 0;  // of I and Q together, over the decimated bandwidth
    bool over_range = false;
};

struct Sample {
    double i = 0;
    double q = 0;

    double Power() const { return i * i + q * q; }
};

// Cheap, and the same on every run.
class Random {
public:
    std::uint64_t Bits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    double Uniform();  // above 0, up to 1
    double Normal();   // unit variance, and nothing beyond 3.5

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15;
};

// Every carrier's phase is zero at time zero, so blocks that follow each other join up.
std::vector<Sample> Synthesise(const Baseband& baseband, long double start_s, double interval_s,
                               std::size_t count, Random& random);

void Unbalance(std::span<Sample> samples, const IqImbalance& imbalance);
void Correct(std::span<Sample> samples, const QuadratureCorrection& correction);

std::size_t BytesPerSample(SampleFormat format);

// Rounds and clips the samples, in place, to the format's own codes, and returns them as a payload.
Bytes Quantise(std::span<Sample> samples, SampleFormat format);

}  // namespace vexo::sim
