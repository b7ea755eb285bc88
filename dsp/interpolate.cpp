/*
 * Walks the curve and the queries together, with `upper` as the first point after point 0 that the
 * query does not pass. Each search resumes where the last one ended.
 */
#include "dsp/interpolate.hpp"

#include <algorithm>
#include <cstddef>

namespace vexo {
namespace {

// The curve at `query`, where point `upper` is the first after point 0 that is not below it.
float ValueBefore(std::span<const double> x, std::span<const float> y, std::size_t upper, double query) {
    if (upper == x.size()) return y[upper - 1];
    if (query == x[upper]) return y[upper];
    const std::size_t lower = upper - 1;
    // Only a query at or below the first point, or a NaN, gets here, so `lower` is 0.
    if (!(query > x[lower])) return y[lower];
    // The query now lies strictly between the two points, so the divisor is not 0.
    const auto slope = static_cast<float>((y[upper] - y[lower]) / (x[upper] - x[lower]));
    return static_cast<float>(y[lower] + (query - x[lower]) * slope);
}

}  // namespace

void DSP_InterpolateLinear(std::span<const double> x, std::span<const float> y,
                           std::span<const double> queries, std::span<float> values) {
    if (x.empty()) {
        std::ranges::fill(values, 0.0F);
        return;
    }
    std::size_t upper = 1;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // A query that falls back, or a NaN on either side, restarts the search.
        if (i > 0 && !(queries[i] >= queries[i - 1])) upper = 1;
        while (upper < x.size() && x[upper] < queries[i]) ++upper;
        values[i] = ValueBefore(x, y, upper, queries[i]);
    }
}

}  // namespace vexo
