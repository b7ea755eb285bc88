// Procedures that use the IQ stream for ends of their own. Each leaves it configured.
#pragma once

#include "receive/iqs/iq_stream.hpp"
#include "support/clock.hpp"

namespace vexo {

// Makes sure that the instrument delivers samples, switching it off and on until it does.
[[nodiscard]] Status Device_CheckIQStreamAtOpen(DeviceCore& core, IqsState& state, const Wait& wait = Sleep);

[[nodiscard]] Status IQS_MultiDevice_WaitExternalSync(DeviceCore& core, IqsState& state,
                                                      const IQS_Profile& profile);

// Pulses of a known period, to measure the instrument's clock against.
struct ReferencePulses {
    std::uint32_t trigger_select;
    double interval_s;
    std::uint64_t count;
};

[[nodiscard]] Status Device_CalibrateRefClock(DeviceCore& core, IqsState& state,
                                              const ReferencePulses& pulses, bool store,
                                              double& ref_clock_hz);

}  // namespace vexo
