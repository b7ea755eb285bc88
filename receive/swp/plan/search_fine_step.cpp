#include <algorithm>
#include <bit>

#include "receive/swp/plan/search_goal.hpp"

namespace vexo {
namespace {

constexpr double kStepsPerRbw = 10;

// What the Gaussian filter can do, as fractions of its sample rate.
constexpr Range kCutOffs{0.02, 0.08};

// Beyond this it is cheaper to let the instrument decimate.
constexpr float kMaxHostDecimation = 16;

struct Steps {
    double step_hz;
    std::uint64_t per_point;
    std::uint64_t trace_points;
};

Steps LaySteps(const SearchGoal& goal, std::uint64_t trace_points) {
    const double fine_hz = goal.profile.RBW / kStepsPerRbw;
    // Without a detector each step is a point of its own, so the hops hold as many points as steps and end
    // with the span.
    if (goal.profile.SweepDetector == SweepDetector_Bypass) {
        return {fine_hz, 1, Truncate<std::uint64_t>(goal.SpanHz() / fine_hz)};
    }

    const double spacing_hz = goal.SpanHz() / static_cast<double>(trace_points - 1);
    const std::uint64_t per_point = spacing_hz > fine_hz ? Truncate<std::uint64_t>(spacing_hz / fine_hz) : 1;
    return {spacing_hz / static_cast<double>(per_point), per_point, trace_points};
}

FineStep DesignFilter(double rbw_hz, double sample_rate_hz, double step_hz) {
    const double cut_off_hz = rbw_hz / 2;
    float decimation = 1;
    if (cut_off_hz / kCutOffs.max < sample_rate_hz) {
        const double needed = std::ceil(sample_rate_hz / (cut_off_hz / kCutOffs.min));
        decimation = static_cast<float>(std::bit_floor(Truncate<std::uint64_t>(needed)));
    }
    return {.step_hz = step_hz,
            .sample_rate_hz = sample_rate_hz,
            .decimation = decimation,
            .cut_off = static_cast<float>(cut_off_hz / (sample_rate_hz / decimation))};
}

// Uses a `zoom`th of the stage's usable band. Where that cannot hold one cell of the detector in each
// sub-band, `trace_points` grows until it can.
std::optional<HopPlan> FitHop(const SearchGoal& goal, std::size_t stage, double zoom,
                              std::uint64_t& trace_points) {
    const std::uint32_t points_per_cell = PointsPerCell(goal.profile.SweepDetector);
    const std::uint32_t least_points = points_per_cell * goal.SubBandCount();
    const double band_hz = 2 * goal.UsableFraction() / goal.IfNarrowing() *
                           static_cast<double>(goal.half_adc_rate_hz) / kDecimationFactors.at(stage) / zoom;
    const auto steps_in_band = [&](const Steps& steps) {
        const auto count = Truncate<std::uint64_t>(band_hz / steps.step_hz);
        return count - count % (least_points * steps.per_point);
    };

    Steps steps = LaySteps(goal, trace_points);
    while (steps_in_band(steps) == 0) {
        // Too few by one or two, so that the first count to fit is not passed over.
        const auto nearly_enough = Truncate<std::uint64_t>(goal.SpanHz() * least_points / band_hz);
        trace_points = std::max(trace_points + 1, nearly_enough);
        if (goal.profile.SweepDetector == SweepDetector_Bypass || trace_points > UINT32_MAX) {
            return std::nullopt;
        }
        steps = LaySteps(goal, trace_points);
    }

    const std::uint64_t hop_steps = steps_in_band(steps);
    const std::uint64_t hop_points = hop_steps / (steps.per_point * goal.SubBandCount());
    const auto saturated = [](std::uint64_t count) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
    };
    return HopPlan{
        .decimation = kDecimationFactors.at(stage),
        .frame_samples = Truncate<std::uint64_t>(goal.SamplesForRbw(stage)),
        .hop_bins = saturated(hop_steps),
        .split = {saturated(hop_points), saturated(points_per_cell * steps.per_point)},
        .hop_span_hz = static_cast<double>(hop_steps) * steps.step_hz / goal.SubBandCount(),
        .grid = {goal.RangeHz(), DivideRoundingUp(steps.trace_points, hop_points)},
        .fine_step =
            DesignFilter(goal.profile.RBW, static_cast<double>(goal.SampleRateHz(stage)), steps.step_hz),
        .fine_step_points = steps.trace_points,
    };
}

}  // namespace

std::optional<HopPlan> SearchFineStepHops(const SearchGoal& goal, const StageWindow& stages) {
    // One point has no spacing.
    std::uint64_t trace_points = goal.RequestedPoints();
    if (trace_points == 1 && goal.profile.SweepDetector != SweepDetector_Bypass) return std::nullopt;

    for (std::size_t stage = stages.start; stage < stages.last; ++stage) {
        const std::optional<HopPlan> plan = FitHop(goal, stage, 1, trace_points);
        if (!plan || plan->fine_step->decimation <= kMaxHostDecimation) return plan;
    }

    // Every step costs a pass over the frame, so the last stage leaves out what lies far beyond the span.
    for (double zoom = 1;; zoom *= 2) {
        const std::optional<HopPlan> plan = FitHop(goal, stages.last, zoom, trace_points);
        if (!plan || plan->hop_span_hz <= 2 * goal.SpanHz()) return plan;
    }
}

}  // namespace vexo
