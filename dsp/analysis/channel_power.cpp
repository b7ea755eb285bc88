#include "dsp/analysis/channel_power.hpp"

#include <algorithm>
#include <optional>

#include "support/numeric.hpp"

namespace vexo {
namespace {

// A place on the trace, which may lie between two points.
struct Place {
    double frequency;
    double position;
    float power_mw;
};

std::optional<Place> DSP_InterpolateAtFrequency(const Trace& trace, double frequency) {
    for (std::size_t i = 0; i + 1 < trace.size(); ++i) {
        const double from_hz = trace.frequencies[i];
        const double to_hz = trace.frequencies[i + 1];
        if (!Range{from_hz, to_hz}.Contains(frequency)) continue;
        const double share = frequency == from_hz ? 0 : (frequency - from_hz) / (to_hz - from_hz);
        const double power =
            std::lerp(double{PowerFromDb(trace.levels[i])}, double{PowerFromDb(trace.levels[i + 1])}, share);
        return Place{frequency, static_cast<double>(i) + share, static_cast<float>(power)};
    }
    return std::nullopt;
}

// A status, and the result unless there is none to give.
struct Measurement {
    Status status;
    std::optional<DSP_ChannelPowerResult> result;
};

Measurement MeasureBetween(const Trace& trace, const Place& low, const Place& high, double rbw_hz) {
    const Place& stronger = high.power_mw > low.power_mw ? high : low;
    DSP_ChannelPowerResult result{.PeakPosition = static_cast<float>(stronger.position),
                                  .PeakFreq = stronger.frequency,
                                  .PeakLevel = DbFromPower(stronger.power_mw)};
    Status status = RC_Ok;
    double sum_mw = low.power_mw + high.power_mw;

    const bool within_one_interval = std::floor(low.position) == std::floor(high.position) ||
                                     std::ceil(low.position) == std::ceil(high.position);
    if (!within_one_interval) {
        const auto first = Truncate<std::size_t>(std::ceil(low.position));
        const auto last = Truncate<std::size_t>(high.position);
        sum_mw = 0;
        for (std::size_t i = first; i <= last; ++i) sum_mw += PowerFromDb(trace.levels[i]);
        // An edge that falls on a point has been counted already.
        if (low.position != static_cast<double>(first)) sum_mw += low.power_mw;
        if (high.position != static_cast<double>(last)) sum_mw += high.power_mw;

        // The last point takes no part in the search for the peak.
        if (first >= last) {
            status = RC_Failed;
        } else if (const std::size_t peak = DSP_FindMaxPoint(trace.levels, first, last);
                   trace.levels[peak] > result.PeakLevel) {
            result.PeakPosition = static_cast<float>(peak);
            result.PeakFreq = trace.frequencies[peak];
            result.PeakLevel = trace.levels[peak];
        }
    }
    const double width_hz = high.frequency - low.frequency;
    const double power_mw = width_hz * sum_mw / ((high.position - low.position) * rbw_hz);
    result.Power = DbFromPower(power_mw);
    result.PowerDensity = DbFromPower(power_mw / width_hz);
    return {status, result};
}

Measurement Measure(const Trace& trace, const Channel& channel) {
    if (trace.empty() || !(channel.bandwidth_hz > 0 && channel.rbw_hz > 0)) return {RC_Failed};
    const double reach_hz = channel.bandwidth_hz / 2;
    const auto low =
        DSP_InterpolateAtFrequency(trace, std::max(channel.centre_hz - reach_hz, trace.frequencies.front()));
    const auto high =
        DSP_InterpolateAtFrequency(trace, std::min(channel.centre_hz + reach_hz, trace.frequencies.back()));
    if (!low || !high || !(low->position < high->position)) return {RC_TraceEdgeMissing};
    return MeasureBetween(trace, *low, *high, channel.rbw_hz);
}

DSP_AdjacentChannel DescribeNeighbour(const Channel& channel, const Measurement& measurement,
                                      float main_dbm) {
    DSP_AdjacentChannel neighbour{.CenterFreq = channel.centre_hz, .Bandwidth = channel.bandwidth_hz};
    if (const auto& result = measurement.result) {
        neighbour.Power = result->Power;
        neighbour.RatioDb = result->Power - main_dbm;
        neighbour.Ratio = PowerFromDb(neighbour.RatioDb);
        neighbour.PeakPosition = result->PeakPosition;
        neighbour.PeakFreq = result->PeakFreq;
        neighbour.PeakLevel = result->PeakLevel;
    }
    return neighbour;
}

}  // namespace

Status DSP_TraceAnalysis_ChannelPower(const Trace& trace, const Channel& channel,
                                      DSP_ChannelPowerResult& result) {
    const Measurement measurement = Measure(trace, channel);
    if (measurement.result) result = *measurement.result;
    return measurement.status;
}

Status DSP_TraceAnalysis_ACPR(const Trace& trace, const Channel& main, double spacing_hz,
                              std::span<DSP_ACPRResult> pairs) {
    const Measurement measurement = Measure(trace, main);
    if (!measurement.result) return measurement.status;
    const DSP_ChannelPowerResult& reference = *measurement.result;

    Status status = measurement.status;
    const auto measure_neighbour = [&](double offset_hz) {
        const Channel channel{main.centre_hz + offset_hz, main.bandwidth_hz, main.rbw_hz};
        const Measurement neighbour = Measure(trace, channel);
        // A channel that is off the trace must not be hidden by a later one that is on it.
        if (status != RC_TraceEdgeMissing) status = neighbour.status;
        return DescribeNeighbour(channel, neighbour, reference.Power);
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double distance_hz = static_cast<double>(i + 1) * spacing_hz;
        pairs[i] = {.MainPower = reference.Power,
                    .MainPeakIndex = Truncate<std::uint32_t>(reference.PeakPosition),
                    .MainPeakFreq = reference.PeakFreq,
                    .MainPeakLevel = reference.PeakLevel,
                    .Lower = measure_neighbour(-distance_hz),
                    .Upper = measure_neighbour(distance_hz)};
    }
    return status;
}

}  // namespace vexo
