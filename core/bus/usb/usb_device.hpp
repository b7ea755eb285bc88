#pragma once

#include <cstdint>
#include <memory>

#include "support/status.hpp"
#include "support/wire.hpp"

struct libusb_context;
struct libusb_device_handle;

namespace vexo {

// Class requests to the device on endpoint 0. The top bit of the number is the direction.
enum UsbRequest : std::uint8_t {
    UsbReq_InstructionWrite = 0x01,
    UsbReq_PassThroughWrite = 0x02,
    UsbReq_ReadAck = 0x81,
    UsbReq_ReadBusInfo = 0x82,
    UsbReq_SetTransferSize = 0x84,
    UsbReq_PrepareStart = 0x85,
    UsbReq_ReadResponse = 0x86,
};

struct UsbTimeouts {
    std::uint32_t control_ms = 2000;
    std::uint32_t bulk_in_ms = 2000;
    std::uint32_t bulk_out_ms = 2000;
};

// An instrument's USB controller, through libusb. libusb's error numbers end here: they collide with ours.
class UsbDevice {
public:
    // Instruments are counted in the order of the ports that they are plugged into. Null if there are too
    // few, or if this one cannot be had.
    static std::unique_ptr<UsbDevice> Open(std::uint32_t index);

    UsbDevice(const UsbDevice&) = delete;
    UsbDevice& operator=(const UsbDevice&) = delete;
    ~UsbDevice();

    // RC_BusTransferFailed if the request fails or moves nothing. A short transfer is a success.
    Status ControlWrite(UsbRequest request, std::uint16_t value, std::uint16_t index, Bytes data);
    Status ControlRead(UsbRequest request, std::uint16_t value, std::uint16_t index, MutableBytes data,
                       std::size_t* received = nullptr);

    // RC_BusTransferFailed if the latest control request ended in a USB error. Moving nothing is none.
    Status LastControlStatus() const { return last_control_status_; }

    // Cuts `buffer` down to the bytes that came. Fails with RC_PacketTimeout or RC_Failed.
    Status BulkRead(MutableBytes& buffer);

    // These fail with RC_BusTransferFailed.
    Status BulkWrite(Bytes data);
    Status Reset();

    UsbTimeouts& Timeouts() { return timeouts_; }

private:
    UsbDevice() = default;

    int Connect(std::uint32_t index);
    int ClaimBulkEndpoints();
    int Control(UsbRequest request, std::uint16_t value, std::uint16_t index, MutableBytes data);

    // A context of its own keeps a device's transfers apart from other devices' and from the host's.
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    std::uint32_t claimed_interfaces_ = 0;  // a bit for each
    std::uint8_t bulk_in_ = 0;
    std::uint8_t bulk_out_ = 0;
    UsbTimeouts timeouts_;
    Status last_control_status_ = RC_Ok;
};

}  // namespace vexo
