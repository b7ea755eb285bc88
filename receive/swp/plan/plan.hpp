// The planner: from a profile and what is known of the instrument to all that a sweep needs. It changes
// nothing and sends nothing.
//
//   modes        automatic bandwidths, and settings that exclude each other
//   search       decimation, FFT size and the hop grid
//   sweep_time   frames and dwell
//   record       the same in the instrument's terms
#pragma once

#include <optional>

#include "core/device/device_core.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/span_trim.hpp"
#include "vexo/swp.h"

namespace vexo {

struct SweepPlan {
    SWP_Profile profile;      // as applied, with the start and stop of its hops
    RxHardwareConfig record;  // the device's present one, rewritten
    SWP_TraceInfo info;
    HopSetup hops;
    std::optional<TrimWindow> trim;
};

// Takes a clamped profile. Gives nothing if no plan fits it.
std::optional<SweepPlan> SWP_PlanSweep(const DeviceCore& core, const SWP_Profile& clamped);

}  // namespace vexo
