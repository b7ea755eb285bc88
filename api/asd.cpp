// Analogue modulation and demodulation.
#include "vexo/asd.h"

#include <algorithm>
#include <utility>

#include "api/guard.hpp"
#include "dsp/modulation/asd_state.hpp"

using namespace vexo;

namespace {

// A negative count is an empty array.
template <typename T>
std::span<T> Array(T* values, const int32_t* count) {
    return std::span(values, std::max(*count, 0));
}

}  // namespace

void ASD_Open(AsdState** slot) {
    Guarded({slot}, [&] { *slot = new AsdState; });
}

// Emptying the slot makes a second close do nothing, and a later call fail, instead of using the freed state.
void ASD_Close(AsdState** slot) {
    WithHandle(slot, {}, [&](AsdState&) { delete std::exchange(*slot, nullptr); });
}

int32_t ASD_GenerateSignalWaveform(AsdState** slot, uint32_t type, double frequency, double sample_rate,
                                   int32_t reset, float* out, const int32_t* count) {
    return WithHandle(slot, {out, count}, [&](AsdState& state) {
        state.waveform.ASD_GenerateSignalWaveform({type, frequency, sample_rate, reset}, Array(out, count));
    });
}

int32_t ASD_GenerateAMWaveform(AsdState** slot, const ASD_AMProfile* profile, float* signal, int16_t* i,
                               int16_t* q, const int32_t* count) {
    return WithHandle(slot, {profile, signal, i, q, count}, [&](AsdState& state) {
        vexo::ASD_GenerateAMWaveform(*profile, state.waveform, Array(signal, count),
                                     {Array(i, count), Array(q, count)});
    });
}

int32_t ASD_GenerateFMWaveform(AsdState** slot, const ASD_FMProfile* profile, float* signal, int16_t* i,
                               int16_t* q, const int32_t* count) {
    return WithHandle(slot, {profile, signal, i, q, count}, [&](AsdState& state) {
        state.fm.ASD_GenerateFMWaveform(*profile, state.waveform, Array(signal, count),
                                        {Array(i, count), Array(q, count)});
    });
}

int32_t ASD_GeneratePulseWaveform(AsdState** slot, const ASD_PulseProfile* profile, int16_t* i, int16_t* q,
                                  const int32_t* count) {
    return WithHandle(slot, {profile, i, q, count}, [&](AsdState& state) {
        state.pulses.ASD_GeneratePulseWaveform(*profile, {Array(i, count), Array(q, count)});
    });
}

int32_t ASD_Demodulate_FM(AsdState** slot, const IQStream* stream, uint8_t reset, float* frequencies,
                          double* mean) {
    return WithHandle(slot, {stream, frequencies, mean}, [&](AsdState& state) -> Status {
        if (stream->IQSampleData == nullptr) return RC_Failed;
        return state.fm_demodulator.ASD_Demodulate_FM(
            *stream, reset != 0, {frequencies, stream->StreamInfo.SamplesPerPacket}, *mean);
    });
}

int32_t ASD_Demodulate_AM(const IQStream* stream, float* out) {
    return Guarded({stream, out}, [&] {
        if (stream->IQSampleData == nullptr) return RC_Failed;
        vexo::ASD_Demodulate_AM(*stream, {out, stream->StreamInfo.SamplesPerPacket});
        return RC_Ok;
    });
}
