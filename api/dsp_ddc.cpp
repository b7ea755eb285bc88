// The digital down-converter of a signal-processing handle.

#include "api/guard.hpp"
#include "dsp/dsp_state.hpp"
#include "vexo/dsp.h"

using namespace vexo;

int32_t DSP_DDC_DeInit(DSP_DDC_Config* config) {
    return Guarded({config}, [&] { vexo::DSP_DDC_DeInit(*config); });
}

int32_t DSP_DDC_Configuration(DspState** slot, const DSP_DDC_Config* in, DSP_DDC_Config* out) {
    return WithHandle(slot, {in, out}, [&](DspState& state) {
        // An earlier one is kept for its oscillator table and its resampler, which are slow to build.
        if (!state.down_converter) state.down_converter.emplace();
        return state.down_converter->DSP_DDC_Configuration(*in, *out);
    });
}

int32_t DSP_DDC_Reset(DspState** slot) {
    return WithHandle(slot, {}, [](DspState& state) {
        if (state.down_converter) state.down_converter->DSP_DDC_Reset();
    });
}

int32_t DSP_DDC_Execute(DspState** slot, const IQStream* in, IQStream* out) {
    return WithHandle(slot, {in, out}, [&](DspState& state) {
        return state.down_converter ? state.down_converter->DSP_DDC_Execute(*in, *out) : RC_Failed;
    });
}
