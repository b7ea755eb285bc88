#include "dsp/noise.hpp"

#include <cmath>
#include <ctime>
#include <random>

#include "dsp/angles.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kUniformSteps = 32768;

// From 0 up to, but not including, 1.
double DrawUniform(std::mt19937& engine) {
    return static_cast<double>(engine() % kUniformSteps) / kUniformSteps;
}

double DrawRadius(std::mt19937& engine) {
    double uniform = 0;
    // The logarithm of 0 would make the sample infinite.
    while (uniform == 0) uniform = DrawUniform(engine);
    return std::sqrt(-2 * std::log(uniform));
}

}  // namespace

void GaussianNoise::Fill(std::uint32_t seed, std::span<float> out) {
    std::mt19937 engine(seed);
    for (float& sample : out) {
        if (left_over_) {
            sample = *left_over_;
            left_over_.reset();
            continue;
        }
        const double radius = DrawRadius(engine);
        const double angle = kTwoPi * DrawUniform(engine);
        sample = static_cast<float>(radius * std::sin(angle));
        left_over_ = static_cast<float>(radius * std::cos(angle));
    }
}

void DSP_GetWhiteGaussianNoise(std::span<float> out) {
    thread_local GaussianNoise noise;
    noise.Fill(static_cast<std::uint32_t>(std::time(nullptr)), out);
}

}  // namespace vexo
