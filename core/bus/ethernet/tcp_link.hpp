#pragma once

#include <chrono>
#include <memory>

#include "core/bus/ethernet/byte_link.hpp"
#include "vexo/device.h"

namespace vexo {

// A TCP connection to the address and port of `params`, or null if there is none in time.
std::unique_ptr<ByteLink> EthBus_ConnectWithTimeout(const DeviceOpenParams& params,
                                                    std::chrono::milliseconds timeout);

}  // namespace vexo
