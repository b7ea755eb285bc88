/*
 * Decides when an acquisition may start: a pending trigger is used up first, and periodic ones are
 * reached by moving the shared tick counter forward.
 */
#include "simulator/receiver/triggered_source.hpp"

#include <algorithm>
#include <cmath>

namespace vexo::sim {

TriggeredSource::TriggeredSource(const FrontEnd& front_end, TriggerCode trigger)
    : front_end_(front_end), trigger_(trigger) {}

void TriggeredSource::RunWithOtherDevices() {
    Signal(trigger_ == TriggerCode::kMultiDeviceA || trigger_ == TriggerCode::kMultiDeviceB);
}

bool TriggeredSource::TakeTrigger(std::uint32_t timer_period) {
    if (pending_ > 0) {
        --pending_;
        return true;
    }
    const std::optional<double> pulse_period_s = front_end_.State().scene.pulse_period_s;
    switch (trigger_) {
        case TriggerCode::kFreeRun: return true;
        case TriggerCode::kTimer: SkipToNextMultiple(std::max<std::uint32_t>(1, timer_period)); return true;
        case TriggerCode::kSatelliteA:
        case TriggerCode::kSatelliteB: SkipToPulse(1); return true;
        case TriggerCode::kExternal:
            // Without pulses in the scene an external trigger never comes, and the time stays put.
            if (pulse_period_s) SkipToPulse(*pulse_period_s);
            return pulse_period_s.has_value();
        default: return false;
    }
}

// Moves on strictly, so the same trigger is not taken twice: from tick 200 with a period of 100 it
// goes to 300.
void TriggeredSource::SkipToNextMultiple(long double period_ticks) {
    std::uint64_t& ticks = front_end_.State().ticks;
    ticks = std::llround((std::floor(static_cast<long double>(ticks) / period_ticks) + 1) * period_ticks);
}

void TriggeredSource::SkipToPulse(double period_s) {
    // A clock error of 10 ppm stretches a period of 1000000 ticks to 1000010.
    const long double error = front_end_.State().scene.clock_error_ppm * 1e-6L;
    SkipToNextMultiple(period_s * front_end_.Config().TickRateHz() * (1 + error));
}

}  // namespace vexo::sim
