/*
 * Looks up what a configured sweep did to its levels, from the state that its engine already
 * holds. SWP_GetDebugInfo maps a frequency to a hop, decodes that hop's descriptor words, and adds
 * the temperatures and the correction applied there. SWP_GetAmplitudeCalibrationTrace lists
 * corrections point by point, and DSP_IFCalibration applies the last packet's IF flattening to a
 * host's trace. The first two need a sweep with an engine and otherwise return
 * RC_InvalidConfiguration before they write anything.
 */
#include "receive/swp/diagnostics.hpp"

#include <algorithm>

#include "core/bus/state_words.hpp"

namespace vexo {
namespace {

// The signed conversion comes first, so that a 64-bit pattern with its top bit set reads as a
// negative frequency and not as a huge one.
double TuningHz(const HopDescriptor& descriptor) {
    return static_cast<double>(static_cast<std::int64_t>(descriptor.Frequency));
}

// Half-way between two tunings the lower wins, except before the last.
std::uint32_t NearestHop(const HopEngine& engine, double frequency_hz) {
    const auto tuning_hz = [&](std::uint32_t hop) { return TuningHz(engine.Descriptor(hop)); };
    // There must be at least one hop, as a count of zero would wrap around here.
    const std::uint32_t last = engine.Setup().hop_count - 1;
    // The comparison is negated so that a NaN, which compares false with everything, also lands on
    // hop 0.
    if (last == 0 || !(frequency_hz > tuning_hz(0))) return 0;
    // The last hop's share is measured by the hop span, not by the distance to its neighbour. With
    // tunings of 100, 200 and 290 and a span of 100, it takes over at 240, not at 245.
    if (frequency_hz >= tuning_hz(last) - engine.Setup().hop_span_hz / 2) return last;

    for (std::uint32_t hop = 0; hop + 1 < last; ++hop) {
        const double above_hz = frequency_hz - tuning_hz(hop);
        // Tunings must rise for this to work. With 100, 200 and 300 followed by more, 150 ties and
        // stays with hop 0. 160 is nearer to 200, so hop 0 is passed over, and the negative
        // distance then settles it on hop 1.
        if (above_hz < 0 || tuning_hz(hop + 1) - frequency_hz >= above_hz) return hop;
    }
    return last - 1;
}

void DescribeHop(const RxFreqStrategy& strategy, const HopDescriptor& descriptor, SWP_DebugInfo& info) {
    const PathWord path(descriptor);
    const GainCodeWord gain(descriptor);
    info.HopFreq = TuningHz(descriptor);
    // The descriptor holds no LO or IF frequency, only selectors: the path picks the LO and the IF
    // gain row picks the IF from the strategy's tables.
    info.LOFreq = static_cast<double>(AtOrLast(strategy.lo_hz, path.Path()));
    info.IFFreq = static_cast<double>(AtOrLast(strategy.if_hz, gain.IfGainRow()));
    // The high side adds and the low side subtracts, and the sign is kept. A hop at 6 GHz with an
    // LO of 4 GHz gives 10 GHz or 2 GHz.
    info.FirstConversionFreq = path.LoHighSide() ? info.HopFreq + info.LOFreq : info.HopFreq - info.LOFreq;
    info.SecondConversionFreq = path.IfHighSide() ? info.LOFreq + info.IFFreq : info.LOFreq - info.IFFreq;
    info.Band = static_cast<std::uint8_t>(path.Band());
    info.LOHighSide = path.LoHighSide();
    info.IFHighSide = path.IfHighSide();
    info.GainState = static_cast<std::uint8_t>(gain.GainState());
    info.GainStep = static_cast<std::uint8_t>(gain.GainStep());
    info.IFGainRow = static_cast<std::uint8_t>(gain.IfGainRow());
    info.IFGainColumn = static_cast<std::uint8_t>(gain.IfGainColumn());
    info.StatusWord = descriptor.StatusWord;
    info.ConditionWord = descriptor.ConditionWord;
}

// An index outside the table reads as zero, which looks the same as a stored temperature of zero.
Temperature TemperatureAt(std::span<const Temperature> calibrated, std::size_t index) {
    return index < calibrated.size() ? calibrated[index] : Temperature{0};
}

void DescribeTemperatures(const DeviceCore& core, const RfTemperatureChoice& choice, SWP_DebugInfo& info) {
    using Temperatures = std::span<const Temperature>;
    // Without RF calibration both tables are empty, so the three calibrated temperatures come out
    // as zero while the indices are still reported.
    const std::optional<RfaCalData>& rfa = core.calibration.rfa;
    const Temperatures drift = rfa ? rfa->drift_temperatures : Temperatures();
    const Temperatures base = rfa ? rfa->base_temperatures : Temperatures();
    info.LowerDriftIndex = static_cast<std::uint32_t>(choice.drift_lower);
    info.UpperDriftIndex = static_cast<std::uint32_t>(choice.drift_upper);
    info.BaseIndex = static_cast<std::uint32_t>(choice.base);
    // Passed on as stored, without the division by 100 that SWP_GetAmplitudeCalibrationTrace
    // makes.
    info.Temperature = core.amplitude.StoredTemperature();
    info.LowerDriftTemperature = TemperatureAt(drift, choice.drift_lower);
    info.UpperDriftTemperature = TemperatureAt(drift, choice.drift_upper);
    info.BaseTemperature = TemperatureAt(base, choice.base);
}

// Among the points of the instrument's hops, where a trimmed trace begins further on.
std::size_t PointAtOrAbove(const SWP_TraceInfo& trace, const HopSetup& hops, double frequency_hz) {
    // With hops from 1000, a trace from 1030 and a step of 10, three points are trimmed off. A
    // frequency of 1045 rounds up to trace point 2, so the result is 5, which is 1050 on the hops'
    // grid.
    const auto trimmed_off = Nearest<std::size_t>((trace.StartFreq - hops.start_hz) / trace.FreqStep);
    const auto point = Truncate<std::uint32_t>(std::ceil((frequency_hz - trace.StartFreq) / trace.FreqStep));
    return trimmed_off + std::min(point, trace.TotalPoints - 1);
}

}  // namespace

Status SWP_GetAmplitudeCalibrationTrace(const DeviceCore& core, const SweepState& sweep,
                                        double* frequencies_hz, float* corrections_db,
                                        float& temperature_celsius) {
    if (!sweep || !sweep->engine) return RC_InvalidConfiguration;
    const HopEngine& engine = *sweep->engine;
    for (std::uint32_t point = 0; point < sweep->info.TotalPoints; ++point) {
        frequencies_hz[point] = engine.Setup().start_hz + point * sweep->info.FreqStep;
        corrections_db[point] = engine.Correction().CorrectionDb(point);
    }
    // A stored 2537 is returned as 25.37.
    temperature_celsius = static_cast<float>(core.amplitude.StoredTemperature()) / 100;
    return RC_Ok;
}

Status SWP_GetDebugInfo(const DeviceCore& core, const SweepState& sweep, double frequency_hz,
                        SWP_DebugInfo& info) {
    if (!sweep || !sweep->engine) return RC_InvalidConfiguration;
    const HopEngine& engine = *sweep->engine;
    // The hop comes first because the descriptor is fetched by its index.
    info.HopIndex = NearestHop(engine, frequency_hz);
    DescribeHop(core.calibration.freq_strategy, engine.Descriptor(info.HopIndex), info);
    DescribeTemperatures(core, engine.Correction().Temperatures(), info);
    info.Correction =
        engine.Correction().CorrectionDb(PointAtOrAbove(sweep->info, engine.Setup(), frequency_hz));
    return RC_Ok;
}

std::uint32_t DSP_IFCalibration(const DeviceCore& core, const SweepState& sweep,
                                std::span<const double> frequencies_hz, std::span<float> trace) {
    // A missing sweep is no error here: the hop span and RBW are then passed as zero. The engine
    // is not needed, so it is not tested.
    return FlattenIfResponse(core, core.last_packet, sweep ? sweep->info.HopSpan : 0,
                             sweep ? sweep->profile.RBW : 0, frequencies_hz, trace);
}

}  // namespace vexo
