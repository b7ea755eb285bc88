// Measurements on traces and on audio. None needs a handle.
#include "vexo/analysis.h"

#include <cstring>

#include "api/guard.hpp"
#include "dsp/analysis/audio.hpp"
#include "dsp/analysis/bandwidth.hpp"
#include "dsp/analysis/channel_power.hpp"
#include "dsp/analysis/tones.hpp"
#include "dsp/smoothing.hpp"

using namespace vexo;

namespace {

// Both spans view the caller's arrays without copying them and take the same count, so a frequency
// and its level share an index. The arrays must outlive the Trace.
Trace TraceOf(const double* frequencies, const float* levels, uint32_t count) {
    return {{frequencies, count}, {levels, count}};
}

}  // namespace

// The output arrays are checked against the input count because the length of the cut is not known
// until it has been made. The host reads the real length from out_count. Nothing is returned, so a
// rejected call shows only in outputs that did not change.
void DSP_InterceptSpectrum(double start, double stop, const double* frequencies, const float* levels,
                           uint32_t count, double* out_frequencies, float* out_levels, uint32_t* out_count) {
    Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), ArrayOf(out_frequencies, count),
             ArrayOf(out_levels, count), out_count},
            [&] {
                const Trace cut =
                    vexo::DSP_InterceptSpectrum(TraceOf(frequencies, levels, count), start, stop);
                *out_count = static_cast<uint32_t>(cut.size());
                // The count of 0 is already stored, so an empty cut is still reported. Leaving
                // here keeps null pointers, which an empty trace may have, away from memmove.
                if (cut.empty()) return;
                // The cut is a view and not a copy, so the host may pass its input arrays as
                // outputs too. memmove allows that overlap where memcpy would not. Sizes are in
                // bytes: 5 points move 40 bytes of frequencies and 20 of levels.
                std::memmove(out_frequencies, cut.frequencies.data(), cut.frequencies.size_bytes());
                std::memmove(out_levels, cut.levels.data(), cut.levels.size_bytes());
            });
}

// Smoothing works in place: the span is writable and there is no second array, so a host that
// needs the raw levels must copy them first.
int32_t DSP_TraceSmooth(float* levels, uint32_t count, int32_t method, uint32_t start, uint32_t window,
                        uint32_t order) {
    return Guarded({ArrayOf(levels, count)}, [&] {
        return vexo::DSP_TraceSmooth({levels, count}, method, start, window, order);
    });
}

// An empty trace may come with null arrays and still reaches the measurement, whose status is
// returned as it is. The result struct must be there in any case.
int32_t DSP_TraceAnalysis_IM3(const double* frequencies, const float* levels, uint32_t count,
                              DSP_IM3Result* result) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), result},
                   [&] { return vexo::DSP_TraceAnalysis_IM3(TraceOf(frequencies, levels, count), *result); });
}

int32_t DSP_TraceAnalysis_IM2(const double* frequencies, const float* levels, uint32_t count,
                              DSP_IM2Result* result) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), result},
                   [&] { return vexo::DSP_TraceAnalysis_IM2(TraceOf(frequencies, levels, count), *result); });
}

// Two lengths are in play: count covers the trace, while offset_count covers both offsets and dbc.
// With 1001 trace points and 4 offsets, dbc needs room for 4 values and not 1001.
int32_t DSP_TraceAnalysis_PhaseNoise(const double* frequencies, const float* levels, const double* offsets,
                                     uint32_t count, uint32_t offset_count, double* carrier_frequency,
                                     float* dbc) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), ArrayOf(offsets, offset_count),
                    ArrayOf(dbc, offset_count), carrier_frequency},
                   [&] {
                       return vexo::DSP_TraceAnalysis_PhaseNoise(TraceOf(frequencies, levels, count),
                                                                 {offsets, offset_count}, *carrier_frequency,
                                                                 {dbc, offset_count});
                   });
}

// x_db is handed on without a change of sign or a range check here.
int32_t DSP_TraceAnalysis_XdBBW(const double* frequencies, const float* levels, uint32_t count, float x_db,
                                DSP_XdBResult* result) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), result}, [&] {
        return vexo::DSP_TraceAnalysis_XdBBW(TraceOf(frequencies, levels, count), x_db, *result);
    });
}

int32_t DSP_TraceAnalysis_OBW(const double* frequencies, const float* levels, uint32_t count, float ratio,
                              DSP_OBWResult* result) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), result}, [&] {
        return vexo::DSP_TraceAnalysis_OBW(TraceOf(frequencies, levels, count), ratio, *result);
    });
}

int32_t DSP_TraceAnalysis_ChannelPower(const double* frequencies, const float* levels, uint32_t count,
                                       double center, double bandwidth, double rbw,
                                       DSP_ChannelPowerResult* result) {
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), result}, [&] {
        // The braces fill one channel description in the order centre, bandwidth, RBW. All three
        // are doubles, so a swapped pair would still compile.
        return vexo::DSP_TraceAnalysis_ChannelPower(TraceOf(frequencies, levels, count),
                                                    {center, bandwidth, rbw}, *result);
    });
}

int32_t DSP_TraceAnalysis_ACPR(const double* frequencies, const float* levels, uint32_t count,
                               const DSP_ACPRConfig* config, DSP_ACPRResult* pairs) {
    // pairs is missing from this list because its length stands in config, which may be read only
    // once config is known not to be null. The body therefore checks pairs itself.
    return Guarded({ArrayOf(frequencies, count), ArrayOf(levels, count), config}, [&]() -> Status {
        // With AdjacentPairs at 0 a null pairs is accepted and becomes an empty span; with 2,
        // pairs must point to 2 results.
        if (config->AdjacentPairs > 0 && pairs == nullptr) return RC_Failed;
        return vexo::DSP_TraceAnalysis_ACPR(TraceOf(frequencies, levels, count),
                                            {config->CenterFreq, config->Bandwidth, config->RBW},
                                            config->Spacing, {pairs, config->AdjacentPairs});
    });
}

// The status of the guard is dropped, so the host cannot tell a rejected call from the return. The
// result is then left as it was.
void DSP_AudioAnalysis(const double* samples, uint64_t count, double sample_rate, DSP_AudioResult* result) {
    Guarded({ArrayOf(samples, count), result}, [&] {
        *result = vexo::DSP_AudioAnalysis({samples, count}, sample_rate);
    });
}
