// Each demodulator reads one IQ pair of its stream for every value of its output.
#pragma once

#include <complex>
#include <span>

#include "support/status.hpp"

namespace vexo {

class FmDemodulator {
public:
    // Unless `reset`, the block continues the last one.
    Status ASD_Demodulate_FM(const IQStream& stream, bool reset, std::span<float> frequencies,
                             double& mean_hz);

private:
    std::complex<double> previous_;
};

void ASD_Demodulate_AM(const IQStream& stream, std::span<float> out);

}  // namespace vexo
