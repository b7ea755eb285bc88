// The modes that stay at one tuning. Each throws `Violation` for a record that it cannot run.
//
// A packet's sample counter is the tick of its first sample, so within an acquisition it grows by exactly
// the decimation times the samples of the packet before. Its event list is stamped with the trigger's tick.
#pragma once

#include <memory>

#include "simulator/bytes.hpp"
#include "simulator/packet.hpp"
#include "simulator/receiver/front_end.hpp"

namespace vexo::sim {

std::unique_ptr<PacketSource> StartIqStream(const FrontEnd& front_end, ByteView record);
std::unique_ptr<PacketSource> StartPowerDetector(const FrontEnd& front_end, ByteView record);
std::unique_ptr<PacketSource> StartRealTimeSpectrum(const FrontEnd& front_end, ByteView record);

}  // namespace vexo::sim
