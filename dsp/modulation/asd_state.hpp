#pragma once

#include "dsp/modulation/demodulators.hpp"
#include "dsp/modulation/modulators.hpp"
#include "dsp/modulation/waveform.hpp"

// What a host's handle points at. The AM and FM generators share the one modulating waveform.
struct AsdState {
    vexo::WaveformGenerator waveform;
    vexo::FmModulator fm;
    vexo::PulseGenerator pulses;
    vexo::FmDemodulator fm_demodulator;
};
