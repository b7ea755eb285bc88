#include "dsp/analysis/bandwidth.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace vexo {
namespace {

constexpr Status kLeftEdgeMissing = -1;
constexpr Status kRightEdgeMissing = -2;
constexpr Status kBothEdgesMissing = -3;

struct Edge {
    double frequency;
    float level;
    float fraction_outside;
};

Edge EdgeAtPoint(const Trace& trace, std::size_t point) {
    return {trace.frequencies[point], trace.levels[point]};
}

// Where the line from `point` to the next passes `level`, which lies between their two.
Edge DSP_FindLevelCrossing(const Trace& trace, std::size_t point, float level) {
    const auto& [frequencies, levels] = trace;
    if (level == levels[point]) return EdgeAtPoint(trace, point);
    if (level == levels[point + 1]) return EdgeAtPoint(trace, point + 1);
    // A point without any power is infinitely far down, so the line reaches the level only at the next.
    if (std::isinf(levels[point])) return {frequencies[point + 1], level};
    const double hz_per_db =
        (frequencies[point + 1] - frequencies[point]) / (levels[point + 1] - levels[point]);
    return {frequencies[point] + hz_per_db * (level - levels[point]), level};
}

std::optional<Edge> CrossingLeftOf(const Trace& trace, std::size_t peak, float level) {
    for (std::size_t i = peak; i > 0; --i) {
        if (trace.levels[i] >= level && level >= trace.levels[i - 1]) {
            return DSP_FindLevelCrossing(trace, i - 1, level);
        }
    }
    return std::nullopt;
}

std::optional<Edge> CrossingRightOf(const Trace& trace, std::size_t peak, float level) {
    for (std::size_t i = peak; i + 1 < trace.size(); ++i) {
        if (trace.levels[i] >= level && level >= trace.levels[i + 1]) {
            return DSP_FindLevelCrossing(trace, i, level);
        }
    }
    return std::nullopt;
}

enum class Side { kLeft, kRight };

// Sums `powers` inwards from one end of the trace, to where they make `fraction` of `total`.
Edge OccupiedEdge(const Trace& trace, std::span<const float> powers, float total, float fraction, Side side) {
    const auto point = [&](std::size_t depth) {
        return side == Side::kLeft ? depth : trace.size() - 1 - depth;
    };
    std::size_t outside = 0;
    float sum = 0;
    while (outside + 1 < trace.size() && (sum + powers[point(outside)]) / total <= fraction) {
        sum += powers[point(outside++)];
    }

    // The left edge stays at the end until two points lie outside it, the right edge until one does.
    if (outside < (side == Side::kLeft ? 2 : 1)) {
        const float power = powers[point(0)];
        return {trace.frequencies[point(0)], DbFromPower(power), power / total};
    }
    const std::size_t outer = point(outside - 1);
    const std::size_t inner = point(outside);
    if (sum / total == fraction) return {trace.frequencies[outer], trace.levels[outer], fraction};

    const float next_sum = sum + powers[inner];
    const double share = double{fraction - sum / total} / (next_sum / total - sum / total);
    return {std::lerp(trace.frequencies[outer], trace.frequencies[inner], share),
            DbFromPower((next_sum - sum) * share), fraction};
}

// The fields that both kinds of bandwidth have.
template <typename Result>
Result DescribeBand(const Trace& trace, std::size_t peak, const Edge& left, const Edge& right) {
    const double bandwidth = right.frequency - left.frequency;
    return {.Bandwidth = bandwidth,
            .CenterFreq = left.frequency + bandwidth / 2,
            .LeftFreq = left.frequency,
            .RightFreq = right.frequency,
            .PeakIndex = static_cast<std::uint32_t>(peak),
            .PeakFreq = trace.frequencies[peak],
            .PeakLevel = trace.levels[peak]};
}

DSP_OBWResult DescribeOccupiedBand(const Trace& trace, const Edge& left, const Edge& right) {
    const std::size_t peak = DSP_FindMaxPoint(trace.levels, 0, trace.size());
    auto result = DescribeBand<DSP_OBWResult>(trace, peak, left, right);
    result.LeftPower = left.level;
    result.RightPower = right.level;
    result.LeftFraction = left.fraction_outside;
    result.RightFraction = right.fraction_outside;
    return result;
}

}  // namespace

Status DSP_TraceAnalysis_XdBBW(const Trace& trace, float x_db, DSP_XdBResult& result) {
    if (trace.empty()) return RC_Failed;
    const std::size_t peak = DSP_FindMaxPoint(trace.levels, 0, trace.size());
    const float level = trace.levels[peak] - x_db;
    const auto left_crossing = CrossingLeftOf(trace, peak, level);
    const auto right_crossing = CrossingRightOf(trace, peak, level);

    const Edge left = left_crossing.value_or(EdgeAtPoint(trace, 0));
    const Edge right = right_crossing.value_or(EdgeAtPoint(trace, trace.size() - 1));
    result = DescribeBand<DSP_XdBResult>(trace, peak, left, right);
    result.LeftLevel = left.level;
    result.RightLevel = right.level;

    if (!left_crossing) return right_crossing ? kLeftEdgeMissing : kBothEdgesMissing;
    return right_crossing ? RC_Ok : kRightEdgeMissing;
}

Status DSP_TraceAnalysis_OBW(const Trace& trace, float ratio, DSP_OBWResult& result) {
    if (trace.empty()) return RC_Failed;
    if (!(ratio > 0 && ratio < 1)) {
        result = DescribeOccupiedBand(trace, EdgeAtPoint(trace, 0), EdgeAtPoint(trace, trace.size() - 1));
        result.CenterFreq = trace.frequencies[trace.size() / 2];
        return RC_Ok;
    }
    std::vector<float> powers(trace.size());
    std::ranges::transform(trace.levels, powers.begin(), PowerFromDb);
    const float total = std::accumulate(powers.begin(), powers.end(), 0.0F);
    if (total == 0 || !std::isfinite(total)) return RC_Failed;

    const float fraction = (1 - ratio) / 2;
    result = DescribeOccupiedBand(trace, OccupiedEdge(trace, powers, total, fraction, Side::kLeft),
                                  OccupiedEdge(trace, powers, total, fraction, Side::kRight));
    return RC_Ok;
}

}  // namespace vexo
