// An instrument announces its own interfaces as text: "eth0:192.168.1.10/24,eth1:10.0.0.2/8".
#pragma once

#include <optional>
#include <vector>

#include "core/network/addresses.hpp"
#include "support/status.hpp"
#include "support/wire.hpp"

namespace vexo {

// One to VEXO_MAX_ANNOUNCED_INTERFACES entries. Nothing if the text is too long or any entry is malformed.
std::optional<std::vector<IPConfig>> DecodeIPConfigAnnouncement(Bytes datagram);

// The first datagram on any interface decides.
Status Device_QueryIPConfig(std::vector<IPConfig>& announced);

}  // namespace vexo
