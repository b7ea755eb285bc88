/*
 * Implements the transport interface with no state of its own, so the calls can come in any order
 * and none affects a later one. The overrides defined inline succeed at once and ignore their
 * arguments.
 */
#pragma once

#include "core/bus/transport.hpp"

namespace vexo {

// No instrument at all: prints the instructions, and answers every question with zeros.
class VirtualBus final : public Transport {
public:
    Status Close() override;

    Status SendRxInstruction(InstructionCode code, std::uint16_t parameter, const RxHardwareConfig&) override;
    Status SendTxInstruction(InstructionCode code, Bytes) override;
    Status SendTxInstruction_VNA(InstructionCode code, Bytes record) override;
    Status SendRxInstruction_MultiPackets(InstructionCode code, Bytes) override;
    Status SendRxInstruction_MultiPackets96(InstructionCode, Bytes) override { return RC_Ok; }
    Status DownloadData(Bytes) override { return RC_Ok; }
    Status WriteSamples(Bytes) override { return RC_Ok; }

    // The reply keeps whatever the caller put in it, so RC_Ok does not mean that it was filled.
    Status Query(QueryRegister, RegisterQueryReply&) override { return RC_Ok; }
    Status QueryDeviceInfo(DeviceInfo& info) override;
    Status QueryBusInfo(BusInfo&) override { return RC_Ok; }

    Status PrepareStart() override { return RC_Ok; }
    Status SetTransferSize(std::uint16_t) override { return RC_Ok; }
    Status SetRxTimeout(std::uint32_t) override { return RC_Ok; }
    Status SetTxTimeout(std::uint32_t) override { return RC_Ok; }

    // Succeeds without a packet: the buffer view stays as it was passed.
    Status ReadDataPacket(const PacketFormat&, MutableBytes&) override { return RC_Ok; }
};

}  // namespace vexo
