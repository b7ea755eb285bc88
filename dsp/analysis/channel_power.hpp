#pragma once

#include <span>

#include "dsp/analysis/trace.hpp"
#include "support/status.hpp"
#include "vexo/analysis.h"

namespace vexo {

struct Channel {
    double centre_hz;
    double bandwidth_hz;
    double rbw_hz;  // the bandwidth in which each point of the trace was measured
};

Status DSP_TraceAnalysis_ChannelPower(const Trace& trace, const Channel& channel,
                                      DSP_ChannelPowerResult& result);

// Measures as many pairs of neighbours as `pairs` holds.
Status DSP_TraceAnalysis_ACPR(const Trace& trace, const Channel& main, double spacing_hz,
                              std::span<DSP_ACPRResult> pairs);

}  // namespace vexo
