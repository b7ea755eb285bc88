#pragma once

#include <cstdint>

#include "simulator/instrument.hpp"

namespace vexo::sim {

struct UsbOptions {
    bool may_open = true;  // false: listed, but opening it is denied, even to root
};

// Plugs an instrument into a simulated bus, where the real libusb of this process finds it. From the first
// one on, that libusb sees no real device.
class UsbFront {
public:
    explicit UsbFront(Instrument& instrument, const UsbOptions& options = {});
    UsbFront(const UsbFront&) = delete;
    UsbFront& operator=(const UsbFront&) = delete;
    ~UsbFront();

    // Its place among the devices now plugged in, by port and by address alike. Unplugged, it is past them.
    std::uint32_t Index() const;

    // Ends what is pending and takes the device off the bus. May be called from any thread.
    void Unplug();

private:
    int port_;  // 0 once unplugged; guarded by the bus's lock
};

}  // namespace vexo::sim
