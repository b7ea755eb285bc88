// Sweeps repeat without end. Hop h is measured from the tunings h to h + sub-bands − 1, and all its packets
// name tuning h. Each start throws `Violation` for settings that it cannot run.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "simulator/packet.hpp"
#include "simulator/receiver/front_end.hpp"
#include "simulator/receiver/spectrum.hpp"

namespace vexo::sim {

// The instrument transforms, combines frames and sub-bands, and detects: one packet is one hop.
std::unique_ptr<PacketSource> StartSpectrumSweep(const FrontEnd& front_end, const SweepSettings& sweep);

// The host does all that. Neighbouring hops share their tunings, so only the first hop of a sweep or of a
// band sends all its sub-bands, the first with a run mark; every other hop sends just its last.
std::unique_ptr<PacketSource> StartSampleSweep(const FrontEnd& front_end, const SweepSettings& sweep);

// The type fields that both kinds of sweep packet carry.
void SetHopFields(Packet& packet, const SweepSettings& sweep, std::uint32_t hop, std::uint16_t frame);

// The payload and the type fields of a spectrum. `points` run from the lowest frequency up.
void SetSpectrum(Packet& packet, const SweepSettings& sweep, std::span<const Point> points,
                 std::uint32_t normaliser);

}  // namespace vexo::sim
