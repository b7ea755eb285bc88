#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/modulation/waveform.hpp"
#include "vexo/asd.h"

namespace vexo {

// Two arrays of one length, which is also that of the modulating `signal` where there is one.
struct IqArrays {
    std::span<std::int16_t> i;
    std::span<std::int16_t> q;
};

void ASD_GenerateAMWaveform(const ASD_AMProfile& profile, WaveformGenerator& source, std::span<float> signal,
                            IqArrays out);

class FmModulator {
public:
    void ASD_GenerateFMWaveform(const ASD_FMProfile& profile, WaveformGenerator& source,
                                std::span<float> signal, IqArrays out);

private:
    std::vector<std::complex<float>> table_;  // 2 MiB, so the first run builds it
    std::size_t index_ = 0;
};

class PulseGenerator {
public:
    void ASD_GeneratePulseWaveform(const ASD_PulseProfile& profile, IqArrays out);

private:
    std::uint32_t phase_ = 0;
};

}  // namespace vexo
