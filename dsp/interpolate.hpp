#pragma once

#include <span>

namespace vexo {

// Evaluates the curve through the points (x[i], y[i]), x ascending, at each of `queries`. Beyond its ends
// the curve stays level. A NaN counts as below it, and a curve without points is 0 everywhere.
// `values` is as long as `queries`. Ascending queries take one pass over the curve.
void DSP_InterpolateLinear(std::span<const double> x, std::span<const float> y,
                           std::span<const double> queries, std::span<float> values);

}  // namespace vexo
