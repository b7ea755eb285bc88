#include "dsp/oscillator_table.hpp"

#include "dsp/angles.hpp"

namespace vexo {

std::vector<std::complex<float>> OscillatorTable() {
    constexpr std::size_t kQuarter = kOscillatorSize / 4;
    std::vector<std::complex<float>> table(kOscillatorSize);
    for (std::size_t i = 0; i < kQuarter; ++i) {
        table[i] = std::polar(1.0, static_cast<double>(i) * kTwoPi / kOscillatorSize);
    }
    for (std::size_t i = kQuarter; i < kOscillatorSize; ++i) {
        table[i] = {-table[i - kQuarter].imag(), table[i - kQuarter].real()};
    }
    return table;
}

}  // namespace vexo
