#include "dsp/modulation/modulators.hpp"

#include <cmath>

#include "dsp/oscillator_table.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

// The pulse phase counts a period in 31 bits.
constexpr std::uint32_t kLastPulsePhase = 0x7FFF'FFFF;

template <typename Profile>
Waveform WaveformOf(const Profile& profile) {
    return {profile.WaveType, profile.SignalFreq, profile.SampleRate, profile.Reset};
}

}  // namespace

void ASD_GenerateAMWaveform(const ASD_AMProfile& profile, WaveformGenerator& source, std::span<float> signal,
                            IqArrays out) {
    source.ASD_GenerateSignalWaveform(WaveformOf(profile), signal);
    const int half = profile.Amplitude / 2;
    const bool with_carrier = profile.Carrier == 1;
    const auto modulate = [&](double value) {
        return Truncate<std::int16_t>((with_carrier ? value * profile.Depth + 1 : value) * half);
    };

    if (profile.AMMode == AMMode_DoubleSideband) {
        for (std::size_t k = 0; k < signal.size(); ++k) {
            out.i[k] = with_carrier ? modulate(signal[k])
                                    : Truncate<std::int16_t>(static_cast<float>(half) * signal[k]);
            out.q[k] = 0;
        }
    } else if (profile.AMMode == AMMode_LowerSideband || profile.AMMode == AMMode_UpperSideband) {
        const auto [cosines, sines] = profile.AMMode == AMMode_UpperSideband ? out : IqArrays{out.q, out.i};
        for (std::size_t k = 0; k < signal.size(); ++k) {
            const std::complex<double> phasor = UnpackQuadrature(signal[k]);
            cosines[k] = modulate(phasor.real());
            sines[k] = modulate(phasor.imag());
        }
    }
}

void FmModulator::ASD_GenerateFMWaveform(const ASD_FMProfile& profile, WaveformGenerator& source,
                                         std::span<float> signal, IqArrays out) {
    if (table_.empty()) table_ = OscillatorTable();
    source.ASD_GenerateSignalWaveform(WaveformOf(profile), signal);
    const double full_step = profile.Deviation / profile.SampleRate * kOscillatorSize;
    const float amplitude = profile.Amplitude;
    for (std::size_t k = 0; k < signal.size(); ++k) {
        const auto step = Nearest<std::int64_t>(static_cast<float>(signal[k] * full_step));
        index_ = (index_ + static_cast<std::size_t>(step)) % kOscillatorSize;
        out.i[k] = Truncate<std::int16_t>(amplitude * table_[index_].real());
        out.q[k] = Truncate<std::int16_t>(amplitude * table_[index_].imag());
    }
}

void PulseGenerator::ASD_GeneratePulseWaveform(const ASD_PulseProfile& profile, IqArrays out) {
    const auto off = Truncate<std::int16_t>(profile.Amplitude * std::pow(10.0, -profile.OffAttenuation / 20));
    const double step = profile.PulseRate / profile.SampleRate * kLastPulsePhase;
    const auto pulse_end = Truncate<std::uint32_t>(profile.DutyCycle * kLastPulsePhase);
    if (profile.Reset == 1) phase_ = 0;
    for (std::size_t k = 0; k < out.i.size(); ++k) {
        out.i[k] = out.q[k] = phase_ < pulse_end ? profile.Amplitude : off;
        phase_ = static_cast<std::uint32_t>(Truncate<std::int64_t>(phase_ + step)) & kLastPulsePhase;
    }
}

}  // namespace vexo
