#pragma once

#include <cstdint>

#include "simulator/packet.hpp"
#include "simulator/receiver/front_end.hpp"

namespace vexo::sim {

// A source's trigger inputs. One that comes during an acquisition is kept for the next.
class TriggeredSource : public PacketSource {
public:
    void StartBusTrigger() override { Signal(trigger_ == TriggerCode::kBus); }
    void RunWithOtherDevices() override;
    void SyncTimer() override { front_end_.State().ticks = 0; }

protected:
    TriggeredSource(const FrontEnd& front_end, TriggerCode trigger);

    // Whether a trigger that does not depend on the signal has come. Time moves on to a periodic one.
    bool TakeTrigger(std::uint32_t timer_period = 0);
    void ForgetTriggers() { pending_ = 0; }

    FrontEnd front_end_;

private:
    void Signal(bool selected) { pending_ += selected ? 1 : 0; }
    void SkipToNextMultiple(long double period_ticks);
    void SkipToPulse(double period_s);

    TriggerCode trigger_;
    std::uint64_t pending_ = 0;
};

}  // namespace vexo::sim
