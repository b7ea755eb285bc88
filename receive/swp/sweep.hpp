// The swept spectrum analyser: its state, and how it is configured.
#pragma once

#include <optional>

#include "core/device/device_core.hpp"
#include "receive/swp/engine/hop_engine.hpp"
#include "receive/swp/span_trim.hpp"
#include "vexo/swp.h"

namespace vexo {

struct Sweep {
    SWP_Profile profile;  // as applied, with the start and stop of its hops
    SWP_TraceInfo info;

    std::optional<HopEngine> engine;  // absent on the virtual bus, whose hops are noise
    HopTrace noise{0};
    std::optional<SpanTrimmer> trimmer;

    // For SWP_GetPartialUpdatedFullSweep.
    std::uint32_t hop_cursor = 0;
    bool first_sweep = true;
};

// Empty until a configuration succeeds, and after one that failed half-way.
using SweepState = std::optional<Sweep>;

// `out` may be `in`, and is written only on success.
[[nodiscard]] Status SWP_Configuration(DeviceCore& core, SweepState& sweep, const SWP_Profile& in,
                                       SWP_Profile& out, SWP_TraceInfo& info);

void SWP_MaxHoldReset(SweepState& sweep);

}  // namespace vexo
