// Instruments broadcast the list of devices that they know. Discovery waits for one such list.
#pragma once

#include <optional>
#include <vector>

#include "core/network/addresses.hpp"
#include "support/status.hpp"
#include "support/wire.hpp"
#include "vexo/network.h"

namespace vexo {

struct Discovery {
    std::vector<NetworkDeviceRecord> devices;  // at most VEXO_MAX_NETWORK_DEVICES
    IPConfig heard_on;                         // the host's end
};

// Nothing if the datagram is cut short, lists too many devices or fails its CRC.
std::optional<std::vector<NetworkDeviceRecord>> DecodeNetDiscoveryDatagram(Bytes datagram);

// The first datagram on any interface decides.
Status Device_GetNetworkDeviceList(Discovery& found);

}  // namespace vexo
