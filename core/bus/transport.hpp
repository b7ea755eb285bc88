#pragma once

#include <cstdint>

#include "core/bus/packet.hpp"
#include "core/bus/protocol.hpp"
#include "core/bus/rx_hardware_config.hpp"
#include "support/status.hpp"

namespace vexo {

// One kind of link to an instrument. The functions of the same names in bus.hpp say what each returns.
class Transport {
public:
    virtual ~Transport() = default;

    virtual Status Close() = 0;

    virtual Status SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                                     const RxHardwareConfig& record) = 0;
    virtual Status SendTxInstruction(InstructionCode code, Bytes record) = 0;
    virtual Status SendTxInstruction_VNA(InstructionCode code, Bytes record) = 0;
    virtual Status SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) = 0;
    virtual Status SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) = 0;
    virtual Status DownloadData(Bytes frame) = 0;
    virtual Status WriteSamples(Bytes samples) = 0;

    virtual Status Query(QueryRegister source, RegisterQueryReply& reply) = 0;
    virtual Status QueryDeviceInfo(DeviceInfo& info) = 0;
    virtual Status QueryBusInfo(BusInfo& info) = 0;

    virtual Status PrepareStart() = 0;
    virtual Status SetTransferSize(std::uint16_t kilobytes) = 0;
    virtual Status SetRxTimeout(std::uint32_t milliseconds) = 0;
    virtual Status SetTxTimeout(std::uint32_t milliseconds) = 0;

    // `buffer` holds `format.bytes_per_read`, and is cut down to the bytes that came.
    virtual Status ReadDataPacket(const PacketFormat& format, MutableBytes& buffer) = 0;
};

}  // namespace vexo
