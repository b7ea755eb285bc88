// The link to one instrument, of whatever kind.
//
// Unless a function says otherwise, it fails with RC_BusTransferFailed, or on Ethernet with a socket code.
#pragma once

#include <memory>
#include <vector>

#include "core/bus/transport.hpp"
#include "vexo/device.h"

namespace vexo {

inline constexpr std::uint32_t kDefaultTimeoutMs = 2000;

struct Bus {
    bool IsVirtual() const { return kind == BusKind_Virtual; }

    BusKind kind = BusKind_USB;
    std::unique_ptr<Transport> transport;
    std::uint32_t timeout_ms = kDefaultTimeoutMs;  // as last set for receiving; transmitting borrows it
    std::uint16_t transfer_kb = 0;                 // 0 while the instrument's setting is not known
    PacketFormat format;
    std::vector<std::uint8_t> packet_buffer;
};

// `device_index` counts USB instruments. Fails with RC_Failed or a socket code.
[[nodiscard]] Status Bus_Open(Bus& bus, const DeviceOpenParams& params, std::uint32_t device_index);

// Takes leave of the instrument, if the link still allows it, and lets go of the link.
Status Bus_Close(Bus& bus);

// An instruction that needs only its parameter goes with an all-zero record.
[[nodiscard]] Status SendRxInstruction(Bus& bus, InstructionCode code, std::uint16_t parameter = 0,
                                       const RxHardwareConfig& record = {});
[[nodiscard]] Status SendTxInstruction(Bus& bus, InstructionCode code, Bytes record);

// RC_NotSupported on Ethernet.
[[nodiscard]] Status SendTxInstruction_VNA(Bus& bus, InstructionCode code, Bytes record);

// Tables for the microcontroller, and tables for the FPGA. An empty one is RC_Failed.
[[nodiscard]] Status SendRxInstruction_MultiPackets(Bus& bus, InstructionCode code, Bytes table);
[[nodiscard]] Status SendRxInstruction_MultiPackets96(Bus& bus, InstructionCode code, Bytes table);

// One ready-made frame of the transmit level table.
[[nodiscard]] Status Bus_DownloadData(Bus& bus, Bytes frame);

// Samples for the transmitter. RC_NotSupported on Ethernet.
[[nodiscard]] Status Bus_WriteSamples(Bus& bus, Bytes samples);

[[nodiscard]] Status Bus_Query(Bus& bus, QueryRegister source, RegisterQueryReply& reply);
[[nodiscard]] Status Bus_QueryDeviceInfo(Bus& bus, DeviceInfo& info);
[[nodiscard]] Status Bus_QueryDeviceState(Bus& bus, DeviceState& state);

// On Ethernet these four fail with the instrument's own status word.
[[nodiscard]] Status Bus_QueryBusInfo(Bus& bus, BusInfo& info);
[[nodiscard]] Status Bus_PrepareStart(Bus& bus);
[[nodiscard]] Status Bus_SetRxTimeout(Bus& bus, std::uint32_t milliseconds);
[[nodiscard]] Status Bus_SetTxTimeout(Bus& bus);

// Sends nothing if the size is already in force. RC_DeviceNotReady if the instrument refuses.
[[nodiscard]] Status Bus_SetTransferSize(Bus& bus, std::uint16_t kilobytes);

// Reads `bus.format.bytes_per_read`. The packet's body lives until the next read. RC_PacketTimeout if none
// came, RC_PacketMismatch if it is damaged, RC_Failed if the transfer failed. The virtual bus gives RC_Ok
// and an empty packet.
[[nodiscard]] Status Bus_ReadDataPacket(Bus& bus, Packet& packet);

// On Ethernet packets have to be asked for. These three do nothing on other links.

// Before a receive configuration: forgets what was asked for and drops what has come of it.
void Bus_ResetPacketRequests(Bus& bus);

// What the reads of a streaming mode ask for: a stream without end, or so many packets at a time.
void Bus_SetPacketRequests(Bus& bus, std::uint32_t trigger_mode, std::uint32_t packets_per_request);

// Before a command that interrupts the packets: keeps those under way, and asks anew after them.
void Bus_ExpectInterruption(Bus& bus);

// The packets discarded so far because they came ahead of a command's answer. 0 on other links.
std::uint64_t Bus_DroppedPackets(const Bus& bus);

}  // namespace vexo
