// Analogue modulation and demodulation.
#include "vexo/asd.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "api/guard.hpp"
#include "dsp/modulation/asd_state.hpp"

using namespace vexo;

namespace {

// A negative count is an empty array.
std::size_t Length(const int32_t* count) {
    return static_cast<std::size_t>(std::max(*count, 0));
}

template <typename T>
std::span<T> Array(T* values, const int32_t* count) {
    return std::span(values, Length(count));
}

// For Required: an array of `*count` values, which may be null if it is empty. The count is checked itself.
const void* ArrayOf(const void* values, const int32_t* count) {
    return count != nullptr ? vexo::ArrayOf(values, Length(count)) : values;
}

// A block's samples and the array that gets a value for each. An empty block may have neither.
bool HasBlockArrays(const IQStream& stream, const void* out) {
    return stream.StreamInfo.SamplesPerPacket == 0 || (stream.IQSampleData != nullptr && out != nullptr);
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
    return WithHandle(slot, {ArrayOf(out, count), count}, [&](AsdState& state) {
        state.waveform.ASD_GenerateSignalWaveform({type, frequency, sample_rate, reset}, Array(out, count));
    });
}

int32_t ASD_GenerateAMWaveform(AsdState** slot, const ASD_AMProfile* profile, float* signal, int16_t* i,
                               int16_t* q, const int32_t* count) {
    return WithHandle(slot, {profile, ArrayOf(signal, count), ArrayOf(i, count), ArrayOf(q, count), count},
                      [&](AsdState& state) {
                          vexo::ASD_GenerateAMWaveform(*profile, state.waveform, Array(signal, count),
                                                       {Array(i, count), Array(q, count)});
                      });
}

int32_t ASD_GenerateFMWaveform(AsdState** slot, const ASD_FMProfile* profile, float* signal, int16_t* i,
                               int16_t* q, const int32_t* count) {
    return WithHandle(slot, {profile, ArrayOf(signal, count), ArrayOf(i, count), ArrayOf(q, count), count},
                      [&](AsdState& state) {
                          state.fm.ASD_GenerateFMWaveform(*profile, state.waveform, Array(signal, count),
                                                          {Array(i, count), Array(q, count)});
                      });
}

int32_t ASD_GeneratePulseWaveform(AsdState** slot, const ASD_PulseProfile* profile, int16_t* i, int16_t* q,
                                  const int32_t* count) {
    return WithHandle(slot, {profile, ArrayOf(i, count), ArrayOf(q, count), count}, [&](AsdState& state) {
        state.pulses.ASD_GeneratePulseWaveform(*profile, {Array(i, count), Array(q, count)});
    });
}

int32_t ASD_Demodulate_FM(AsdState** slot, const IQStream* stream, uint8_t reset, float* frequencies,
                          double* mean) {
    return WithHandle(slot, {stream, mean}, [&](AsdState& state) -> Status {
        if (!HasBlockArrays(*stream, frequencies)) return RC_Failed;
        return state.fm_demodulator.ASD_Demodulate_FM(
            *stream, reset != 0, {frequencies, stream->StreamInfo.SamplesPerPacket}, *mean);
    });
}

int32_t ASD_Demodulate_AM(const IQStream* stream, float* out) {
    return Guarded({stream}, [&] {
        if (!HasBlockArrays(*stream, out)) return RC_Failed;
        vexo::ASD_Demodulate_AM(*stream, {out, stream->StreamInfo.SamplesPerPacket});
        return RC_Ok;
    });
}
