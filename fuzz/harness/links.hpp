// Links to a simulated instrument that stay in memory and never wait.
#pragma once

#include <memory>

#include "core/bus/transport.hpp"
#include "fuzz/harness/damage.hpp"
#include "simulator/instrument.hpp"

namespace vexo::fuzz {

// The far end of a link.
struct Peer {
    sim::Instrument instrument;
    Damage damage = {};
    std::size_t packets_left = 0;  // it falls silent after these
    std::size_t frames_ahead = 0;  // on Ethernet, those of a running stream that come before any answer

    std::optional<sim::Bytes> NextPacket(std::size_t bytes_per_read);
};

// Hands over commands, answers and packets as they are, with no protocol in between.
std::unique_ptr<Transport> DirectLink(Peer& peer);

// The library's own Ethernet transport. The damage is to the replies and frames that it reads.
std::unique_ptr<Transport> EthernetLink(Peer& peer);

}  // namespace vexo::fuzz
