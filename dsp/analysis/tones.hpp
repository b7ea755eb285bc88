// Analyses of what surrounds one or two tones. They work on point indices, so the trace is equally spaced.
#pragma once

#include <span>

#include "dsp/analysis/trace.hpp"
#include "support/status.hpp"
#include "vexo/analysis.h"

namespace vexo {

Status DSP_TraceAnalysis_IM3(const Trace& trace, DSP_IM3Result& result);
Status DSP_TraceAnalysis_IM2(const Trace& trace, DSP_IM2Result& result);

// `dbc` is as long as `offsets_hz`.
Status DSP_TraceAnalysis_PhaseNoise(const Trace& trace, std::span<const double> offsets_hz,
                                    double& carrier_hz, std::span<float> dbc);

}  // namespace vexo
