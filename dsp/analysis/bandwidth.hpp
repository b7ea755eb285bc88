#pragma once

#include "dsp/analysis/trace.hpp"
#include "support/status.hpp"
#include "vexo/analysis.h"

namespace vexo {

Status DSP_TraceAnalysis_XdBBW(const Trace& trace, float x_db, DSP_XdBResult& result);
Status DSP_TraceAnalysis_OBW(const Trace& trace, float ratio, DSP_OBWResult& result);

}  // namespace vexo
