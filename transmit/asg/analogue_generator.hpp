// The analogue generator: a small view of the signal source, with no state of its own.
#pragma once

#include <cstdint>

#include "transmit/sig/signal_source.hpp"
#include "vexo/asg.h"

namespace vexo {

ASG_Profile DefaultAsgProfile();

[[nodiscard]] Status ASG_Configuration(DeviceCore& core, SigState& source, const ASG_Profile& in,
                                       ASG_Profile& out, std::uint32_t& points);

}  // namespace vexo
