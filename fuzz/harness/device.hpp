#pragma once

#include "api/device_object.hpp"
#include "fuzz/harness/links.hpp"

namespace vexo::fuzz {

// Instruments that between them take every model's and every firmware's own way through the library.
enum Unit : std::uint8_t {
    kPlainReceiver,
    kExtendedReceiver,
    kOldReceiver,
    kWideTransceiver,
    kNarrowTransceiver,
    kNetworkAnalyser,
    kGenerator,
    kUnitCount
};

sim::Hardware HardwareOf(Unit unit);

// An open device and its instrument. Every input gets new ones, so this opens without the files, the pauses
// and the timing of the host that make Device_Open slow.
class Device {
public:
    explicit Device(Unit unit, std::unique_ptr<Transport> (&connect)(Peer&) = DirectLink);
    ~Device();

    DeviceObject** Slot() { return &handle_; }

    Peer peer;
    DeviceObject object;

private:
    DeviceObject* handle_ = &object;
};

}  // namespace vexo::fuzz
