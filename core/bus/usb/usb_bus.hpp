#pragma once

#include <memory>

#include "core/bus/transport.hpp"
#include "core/bus/usb/usb_device.hpp"

namespace vexo {

// What the microcontroller takes in one go on the control endpoint.
using UsbFrame = std::array<std::uint8_t, 200>;

// Writes a frame as the two halves that the controller expects. RC_BusTransferFailed if either fails.
Status WriteFrame(UsbDevice& device, const UsbFrame& frame);

// Instructions and queries as control requests, packets and samples as bulk transfers.
class UsbBus final : public Transport {
public:
    explicit UsbBus(std::unique_ptr<UsbDevice> device) : device_(std::move(device)) {}

    // For the firmware loaders, which have frames of their own.
    UsbDevice& Device() { return *device_; }

    Status Close() override { return RC_Ok; }

    Status SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                             const RxHardwareConfig& record) override;
    Status SendTxInstruction(InstructionCode code, Bytes record) override;
    Status SendTxInstruction_VNA(InstructionCode code, Bytes record) override;
    Status SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) override;
    Status SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) override;
    Status DownloadData(Bytes frame) override;
    Status WriteSamples(Bytes samples) override;

    Status Query(QueryRegister source, RegisterQueryReply& reply) override;
    Status QueryDeviceInfo(DeviceInfo& info) override;
    Status QueryBusInfo(BusInfo& info) override;

    Status PrepareStart() override;
    Status SetTransferSize(std::uint16_t kilobytes) override;
    Status SetRxTimeout(std::uint32_t milliseconds) override;
    Status SetTxTimeout(std::uint32_t milliseconds) override;

    Status ReadDataPacket(const PacketFormat& format, MutableBytes& buffer) override;

private:
    Status Command(UsbRequest request, std::uint16_t value);

    std::unique_ptr<UsbDevice> device_;
};

}  // namespace vexo
