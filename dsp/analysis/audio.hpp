#pragma once

#include <span>

#include "vexo/analysis.h"

namespace vexo {

// Estimates the strongest tone, takes it out, and weighs what is left. All zeros if there is no tone.
DSP_AudioResult DSP_AudioAnalysis(std::span<const double> samples, double sample_rate);

}  // namespace vexo
