// The factory's scans. A station's generator follows the instrument from point to point, and takes the place
// of the scene's tones. Scans wait for no trigger, send one packet for each point and repeat without end.
// Each start throws `Violation` for settings that it cannot run.
#pragma once

#include <memory>

#include "simulator/bytes.hpp"
#include "simulator/packet.hpp"
#include "simulator/receiver/front_end.hpp"

namespace vexo::sim {

// The tuning stays, and the generator steps across the IF. The three modes of the scan are alike here.
std::unique_ptr<PacketSource> StartIfScan(const FrontEnd& front_end, ByteView record);

// Both step through each band's whole range together, staying in the band where it overlaps another.
std::unique_ptr<PacketSource> StartRfScan(const FrontEnd& front_end, ByteView record);

// Both step through the bands as one range, the generator a little below. The packets hold raw samples.
std::unique_ptr<PacketSource> StartIqScan(const FrontEnd& front_end, ByteView record);

}  // namespace vexo::sim
