// What a profile's automatic modes come to, and which of its settings give way to others.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bus/model_traits.hpp"
#include "vexo/swp.h"

namespace vexo {

// Takes a clamped profile.
SWP_Profile ResolveModes(const FirmwareTraits& firmware, SWP_Profile profile);

// The longest FFT that the host may use for a resolved profile, or nothing if the instrument computes it.
std::optional<std::uint32_t> HostFftLimit(const SWP_Profile& profile);

}  // namespace vexo
