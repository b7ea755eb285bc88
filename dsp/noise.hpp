#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vexo {

// Noise with a mean of 0 and a variance of 1, by the Box-Muller method.
class GaussianNoise {
public:
    // Values come in pairs. The half of a pair that one call leaves over opens the next.
    void Fill(std::uint32_t seed, std::span<float> out);

private:
    std::optional<float> left_over_;
};

// The calling thread's noise, seeded with the time in whole seconds.
void DSP_GetWhiteGaussianNoise(std::span<float> out);

}  // namespace vexo
