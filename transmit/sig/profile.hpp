// The signal source's profile: its defaults, and what each model can do.
#pragma once

#include <cstdint>

#include "core/bus/model_traits.hpp"
#include "vexo/sig.h"

namespace vexo {

// The limits that differ between models.
struct SigLimits {
    Range<double> frequency_hz;
    Range<double> frequency_step_hz;
    Range<double> level_dbm;
    Range<double> sample_width_bits;
};

// One family's transmitter shares the receiver's synthesiser, and starts where the receiver does.
SigLimits SigLimitsOf(const ModelTraits& traits, double receiver_start_hz);

// Selectors H, J and K are 0.
SIG_Profile DefaultSigProfile(const TransmitterTraits& transmitter, double ref_clock_hz);

// Whether a floating field holds no value that could be applied: NaN in any of them, or an infinity in one
// that the clamp does not hold, the sample clock too on models that do not send it, since the profile is
// reported back as applied. An infinity that the clamp holds is the limit on its side.
bool CannotBeApplied(const SIG_Profile& profile);

SIG_Profile SIG_ClampProfile(SIG_Profile profile, const SigLimits& limits);

// Whether the output must stay within the receiver's reference level.
bool CapsLevel(const SIG_Profile& profile);

// 1 in a mode that does not sweep.
std::uint32_t SweepPoints(const SIG_Profile& profile);

}  // namespace vexo
