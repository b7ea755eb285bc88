#pragma once

#include <cstdint>
#include <deque>

#include "simulator/instrument.hpp"
#include "simulator/usb/controller.hpp"

struct usbdevfs_urb;

namespace vexo::sim {

// Not the lowest numbers, so that a host must read the descriptors to find them.
inline constexpr std::uint8_t kBulkInEndpoint = 0x86;
inline constexpr std::uint8_t kBulkOutEndpoint = 0x02;

// Stands in for the kernel behind one open device file. The host runs in this process, so its pointers are
// followed directly: that saves most of the round trips, and lets the sanitizers see a buffer that is short.
class UsbFile {
public:
    explicit UsbFile(Instrument& instrument) : instrument_(instrument), controller_(instrument) {}

    // Returns 0 or an error number.
    int Ioctl(unsigned long request, void* argument);

    // Ends what is pending and fails all that follows. The instrument is not touched again.
    void Disconnect();

    // Whether the host is waiting for something that has not come.
    bool Waiting() const { return !reading_.empty() || !stalled_.empty(); }

private:
    int Submit(usbdevfs_urb& urb);
    int Discard(usbdevfs_urb& urb);
    int Reap(usbdevfs_urb*& urb);
    int Reset();
    Fault Admit(const Transfer& transfer);
    void ServeRead();
    void Conclude(usbdevfs_urb& urb, Fault fault, ByteView answer);
    void Complete(usbdevfs_urb& urb, int error);

    Instrument& instrument_;
    UsbController controller_;
    bool connected_ = true;
    std::deque<usbdevfs_urb*> reading_;
    std::deque<usbdevfs_urb*> stalled_;
    std::deque<usbdevfs_urb*> complete_;
};

}  // namespace vexo::sim
