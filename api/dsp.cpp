// The signal-processing handle, and the spectra and filters that it holds.

#include "vexo/dsp.h"

#include <cmath>
#include <utility>

#include "api/guard.hpp"
#include "dsp/dsp_state.hpp"

using namespace vexo;

// The slot is overwritten without being read, so close a handle that is still open first, or its
// state can no longer be freed.
int32_t DSP_Open(DspState** slot) {
    return Guarded({slot}, [&] { *slot = new DspState; });
}

// Emptying the slot makes a second close, or a later call, fail instead of using the freed state.
int32_t DSP_Close(DspState** slot) {
    return WithHandle(slot, {}, [&](DspState&) { delete std::exchange(*slot, nullptr); });
}

int32_t DSP_FFT_DeInit(DSP_FFT_Config* config) {
    return Guarded({config}, [&] { *config = kDefaultFftConfig; });
}

int32_t DSP_FFT_Configuration(DspState** slot, const DSP_FFT_Config* in, DSP_FFT_Config* out,
                              uint32_t* trace_points, double* rbw_ratio) {
    return WithHandle(slot, {in, out, trace_points, rbw_ratio}, [&](DspState& state) {
        // emplace destroys the previous converter and builds a new one, so a reconfiguration keeps
        // nothing of the old spectrum. The outputs are read back from the converter, and
        // trace_points is the length that both arrays of DSP_FFT_IQSToSpectrum need.
        const SpectrumConverter& converter = state.spectrum.emplace(*in, state.fft_backend);
        *out = converter.Config();
        *trace_points = converter.TracePoints();
        *rbw_ratio = converter.RbwRatio();
    });
}

int32_t DSP_FFT_IQSToSpectrum(DspState** slot, const IQStream* stream, double* frequencies, float* levels) {
    return WithHandle(slot, {stream, frequencies, levels}, [&](DspState& state) {
        // A negative scale or one that is no number would give levels that are no number.
        const float scale = stream->SampleScale;
        // Fails as well if no configuration came first. A NaN fails the comparison and an infinity
        // fails isfinite, while 0 and 0.5 pass.
        if (!state.spectrum || stream->IQSampleData == nullptr || !(scale >= 0 && std::isfinite(scale))) {
            return RC_Failed;
        }
        // Taken from the converter, so the host's arrays must match the latest configuration and
        // not an earlier one.
        const std::size_t points = state.spectrum->TracePoints();
        return state.spectrum->DSP_FFT_IQSToSpectrum(*stream, {frequencies, points}, {levels, points})
                   ? RC_Ok
                   : RC_Failed;
    });
}

void DSP_LPF_DeInit(DSP_LPF_Config* config) {
    Guarded({config}, [&] { *config = kDefaultLpfConfig; });
}

void DSP_LPF_Configuration(DspState** slot, const DSP_LPF_Config* in, DSP_LPF_Config* out) {
    // Each configuration replaces the whole filter, so the state of the old one is gone. The
    // settings reported are those the new filter holds.
    WithHandle(slot, {in, out}, [&](DspState& state) {
        *out = state.low_pass.emplace(LowPassFilter::DSP_LPF_Configuration(*in)).Config();
    });
}

void DSP_LPF_Reset(DspState** slot) {
    WithHandle(slot, {}, [](DspState& state) {
        // Before a configuration there is nothing to reset, and the call does nothing.
        if (state.low_pass) state.low_pass->DSP_LPF_Reset();
    });
}

void DSP_LPF_Execute_Real(DspState** slot, const float* in, float* out) {
    WithHandle(slot, {in, out}, [&](DspState& state) {
        // There is no status to return, so without a filter `out` simply stays as it was.
        if (!state.low_pass) return;
        // The block length is fixed by the configuration: both arrays must hold Points values on
        // each call.
        const std::size_t points = state.low_pass->Config().Points;
        state.low_pass->DSP_LPF_Execute_Real({in, points}, {out, points});
    });
}

void DSP_LPF_Execute_Complex(DspState** slot, const IQStream* in, IQStream* out) {
    WithHandle(slot, {in, out}, [&](DspState& state) {
        // The guard sees only the two stream pointers, so the sample pointer inside has to be
        // checked here. On this path `out` is not written.
        if (!state.low_pass || in->IQSampleData == nullptr) return;
        *out = state.low_pass->DSP_LPF_Execute_Complex(*in);
    });
}
