// Giving an instrument a new address. Everything is broadcast, so its old one need not be reachable.
#pragma once

#include <cstdint>

#include "core/network/exchange.hpp"
#include "support/status.hpp"

namespace vexo {

Status Device_SetNetworkDeviceIP(const NetCfgRequest& request, const ExchangeTiming& timing = {});

// Finds the instrument by its current address first.
Status Device_SetNetworkDeviceIP_PM1(std::uint32_t current_address, std::uint32_t new_address,
                                     std::uint32_t new_mask);

}  // namespace vexo
