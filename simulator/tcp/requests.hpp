#pragma once

#include <cstdint>

#include "simulator/journal.hpp"
#include "simulator/tcp/socket.hpp"

namespace vexo::sim {

enum Operation : std::uint32_t {
    kOpOpen = 1,
    kOpClose = 2,
    kOpBusInfo = 3,
    kOpRxInstruction = 4,
    kOpDeviceInfo = 5,
    kOpTransferSize = 6,
    kOpStrategyTable = 7,
    kOpQuery = 8,
    kOpBlockTable = 9,
    kOpLevelFrame = 10,
    kOpRxTimeout = 11,
    kOpPrepareStart = 12,
    kOpReadPackets = 13,
    kOpTxTimeout = 14,
    kOpTxInstruction = 15,
    kOpSetAddress = 16,
    kOpRestartNetwork = 18,
    kOpReboot = 19,
};

// Takes one request off the connection. Nothing in a packet request says how long it is: that follows from
// `output_kind`, as it stood in the last receiver instruction.
Transfer ReadRequest(const Socket& socket, std::uint8_t output_kind);

// What a request other than a level frame asks of the instrument. Throws if it is malformed.
Command DecodeRequest(const Transfer& request);

}  // namespace vexo::sim
