#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vexo {

inline constexpr unsigned kOscillatorBits = 18;
inline constexpr std::size_t kOscillatorSize = std::size_t{1} << kOscillatorBits;

// The cosine and sine of one turn, in kOscillatorSize equal steps.
std::vector<std::complex<float>> OscillatorTable();

}  // namespace vexo
