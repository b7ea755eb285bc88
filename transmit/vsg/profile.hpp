// The vector generator's two records, as views of the signal source's profile.
#pragma once

#include "core/bus/model_traits.hpp"
#include "vexo/sig.h"
#include "vexo/vsg.h"

namespace vexo {

VSG_Profile DefaultVsgProfile(const TransmitterTraits& transmitter);
VSG_PrivateParam DefaultVsgPrivateParam();

void ApplyPrivateParam(const VSG_PrivateParam& params, SIG_Profile& source);

// `source` already has the private parameters.
void ApplyVsgProfile(const VSG_Profile& profile, SIG_Profile& source);

VSG_Profile ToVsgProfile(const SIG_Profile& source);

}  // namespace vexo
