/*
 * Passes each operation on the link to the transport that Bus_Open chose, and settles which status
 * codes callers get to see. The Bus holds what outlasts a call: the kind, the transport, the
 * receive timeout, the transfer size and the packet buffer. Apart from Bus_Close and the
 * packet-request functions at the end, the operations use bus.transport unchecked, so Bus_Open has
 * to come first. Those last functions act only where AsEthernet finds an Ethernet transport.
 */
#include "core/bus/bus.hpp"

#include "core/bus/ethernet/eth_bus.hpp"
#include "core/bus/ethernet/tcp_link.hpp"
#include "core/bus/usb/usb_bus.hpp"
#include "core/bus/virtual_bus.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

// Hosts read IQ samples in place, by the packet's count but in their profile's format. This much holds the
// most int8 samples that a packet can count, even when they are taken for int32 ones.
constexpr std::uint32_t kLeastBufferBytes = 256 << 10;

Status OpenUsb(Bus& bus, std::uint32_t device_index) {
    std::unique_ptr<UsbDevice> device = UsbDevice::Open(device_index);
    // No transport is installed in this case.
    if (!device) return RC_Failed;
    bus.transport = std::make_unique<UsbBus>(std::move(device));
    return RC_Ok;
}

Status OpenEthernet(Bus& bus, const DeviceOpenParams& params) {
    // A timeout out of range is replaced, not refused: 0 or 200,000 becomes 25,000 ms. The result
    // limits the connection attempt and is also handed to the EthBus.
    const bool usable = Range<std::uint32_t>{1, 100'000}.Contains(params.ConnectTimeout);
    const std::chrono::milliseconds timeout(usable ? params.ConnectTimeout : 25'000);

    std::unique_ptr<ByteLink> link = EthBus_ConnectWithTimeout(params, timeout);
    if (!link) return RC_Failed;
    bus.transport = std::make_unique<EthBus>(std::move(link), timeout);
    // The transport goes into the bus before it is opened, since AsEthernet looks it up there. If
    // Open fails it stays there, and Bus_Close can still release it.
    return SocketCodeOr(AsEthernet(bus)->Open(), RC_Failed);
}

}  // namespace

// The kind is recorded before the link is opened, so it is set even if opening fails. An unknown
// kind leaves the bus as it was.
Status Bus_Open(Bus& bus, const DeviceOpenParams& params, std::uint32_t device_index) {
    switch (params.BusKind) {
        case BusKind_USB: bus.kind = BusKind_USB; return OpenUsb(bus, device_index);
        case BusKind_Ethernet: bus.kind = BusKind_Ethernet; return OpenEthernet(bus, params);
        case BusKind_Virtual:
            bus.kind = BusKind_Virtual;
            bus.transport = std::make_unique<VirtualBus>();
            return RC_Ok;
        default: return RC_Failed;
    }
}

Status Bus_Close(Bus& bus) {
    // Taking the transport out first leaves the bus empty even if Close fails. Closing again, or
    // closing a bus that was not opened, gives RC_Ok.
    const std::unique_ptr<Transport> transport = std::move(bus.transport);
    return transport ? transport->Close() : RC_Ok;
}

Status SendRxInstruction(Bus& bus, InstructionCode code, std::uint16_t parameter,
                         const RxHardwareConfig& record) {
    // SocketCodeOr lets a socket code through and puts the given code in place of other failures.
    return SocketCodeOr(bus.transport->SendRxInstruction(code, parameter, record), RC_BusTransferFailed);
}

Status SendTxInstruction(Bus& bus, InstructionCode code, Bytes record) {
    return SocketCodeOr(bus.transport->SendTxInstruction(code, record), RC_BusTransferFailed);
}

Status SendTxInstruction_VNA(Bus& bus, InstructionCode code, Bytes record) {
    // The transport's code is returned as it is, so that RC_NotSupported reaches the caller.
    return bus.transport->SendTxInstruction_VNA(code, record);
}

Status SendRxInstruction_MultiPackets(Bus& bus, InstructionCode code, Bytes table) {
    if (table.empty()) return RC_Failed;
    return SocketCodeOr(bus.transport->SendRxInstruction_MultiPackets(code, table), RC_BusTransferFailed);
}

Status SendRxInstruction_MultiPackets96(Bus& bus, InstructionCode code, Bytes table) {
    if (table.empty()) return RC_Failed;
    return SocketCodeOr(bus.transport->SendRxInstruction_MultiPackets96(code, table), RC_BusTransferFailed);
}

Status Bus_DownloadData(Bus& bus, Bytes frame) {
    return SocketCodeOr(bus.transport->DownloadData(frame), RC_BusTransferFailed);
}

Status Bus_WriteSamples(Bus& bus, Bytes samples) {
    return bus.transport->WriteSamples(samples);
}

Status Bus_Query(Bus& bus, QueryRegister source, RegisterQueryReply& reply) {
    // Cleared first, so that a failed query does not leave an earlier reply behind.
    reply = {};
    return SocketCodeOr(bus.transport->Query(source, reply), RC_BusTransferFailed);
}

Status Bus_QueryDeviceInfo(Bus& bus, DeviceInfo& info) {
    return SocketCodeOr(bus.transport->QueryDeviceInfo(info), RC_BusTransferFailed);
}

Status Bus_QueryDeviceState(Bus& bus, DeviceState& state) {
    RegisterQueryReply reply;
    // A failed query returns here, before `state` is touched.
    VEXO_TRY(Bus_Query(bus, Reg_DeviceState, reply));
    DecodeDeviceState(reply, state);
    return RC_Ok;
}

Status Bus_QueryBusInfo(Bus& bus, BusInfo& info) {
    info = {};
    return bus.transport->QueryBusInfo(info);
}

Status Bus_PrepareStart(Bus& bus) {
    return bus.transport->PrepareStart();
}

Status Bus_SetRxTimeout(Bus& bus, std::uint32_t milliseconds) {
    // Stored before the transport is asked, and kept even if it refuses. Bus_SetTxTimeout sends
    // this value, so a new receive timeout must be set before it.
    bus.timeout_ms = milliseconds;
    return bus.transport->SetRxTimeout(milliseconds);
}

Status Bus_SetTxTimeout(Bus& bus) {
    return bus.transport->SetTxTimeout(bus.timeout_ms);
}

Status Bus_SetTransferSize(Bus& bus, std::uint16_t kilobytes) {
    // 0 marks an unknown size, so it is not a size to ask for.
    if (kilobytes == bus.transfer_kb) return RC_Ok;
    // A change that fails half-way leaves either size in force.
    bus.transfer_kb = 0;
    // If a change from 64 to 128 fails here, transfer_kb stays 0, and a later request for either
    // size is sent again.
    VEXO_TRY(bus.transport->SetTransferSize(kilobytes));
    bus.transfer_kb = kilobytes;
    return RC_Ok;
}

Status Bus_ReadDataPacket(Bus& bus, Packet& packet) {
    // Resized here rather than by the configuration, because a host may use its samples until the next read.
    bus.packet_buffer.resize(std::max(bus.format.bytes_per_read, kLeastBufferBytes));
    // Only the configured length is read, though the buffer may be longer: with 16,000 bytes per
    // read it still has 262,144. The span is taken after the resize, which may move the buffer.
    MutableBytes received = MutableBytes(bus.packet_buffer).first(bus.format.bytes_per_read);
    VEXO_TRY(bus.transport->ReadDataPacket(bus.format, received));
    // The virtual bus delivers nothing to decode, so the packet is emptied instead of keeping what
    // the last call left in it.
    if (!bus.IsVirtual()) return DecodePacket(received, packet);
    packet = {};
    return RC_Ok;
}

void Bus_ResetPacketRequests(Bus& bus) {
    // AsEthernet gives null for other links, which makes the call do nothing there.
    if (EthBus* ethernet = AsEthernet(bus)) ethernet->ResetPacketRequests();
}

void Bus_SetPacketRequests(Bus& bus, std::uint32_t trigger_mode, std::uint32_t packets_per_request) {
    // Only records what later reads are to ask for.
    if (EthBus* ethernet = AsEthernet(bus)) ethernet->Requests().SetStream(trigger_mode, packets_per_request);
}

void Bus_ExpectInterruption(Bus& bus) {
    if (EthBus* ethernet = AsEthernet(bus)) ethernet->Requests().ExpectInterruption();
}

std::uint64_t Bus_DroppedPackets(const Bus& bus) {
    const EthBus* ethernet = AsEthernet(bus);
    return ethernet != nullptr ? ethernet->DroppedPackets() : 0;
}

}  // namespace vexo
