// The simulator makes packets far more slowly than the library reads them. So a reader is measured against
// packets that were made beforehand, and so is the bare socket that it is compared with.
#pragma once

#include <cstddef>
#include <span>
#include <thread>

#include "tests/harness/rig.hpp"

namespace vexo::bench {

// An open device on the loopback interface. Everything up to the first read goes to a simulated instrument.
// That read records `packets` of the instrument's, which are then sent over and over as fast as they are
// taken. Any further command ends the connection. Failures are thrown.
class PacketSender {
public:
    explicit PacketSender(std::size_t packets);
    ~PacketSender();

    DeviceObject** Device() { return &device_; }

    // After the first read: closes the device, and has the same bytes sent to a bare socket instead.
    void SwitchToBareSocket();

    // Receives the next frame from that socket with one system call, and returns the packet in it.
    std::span<const std::uint8_t> ReceiveBare();

private:
    void Serve();
    void RelayAndRecord(const sim::Socket& host);

    const std::size_t packets_;
    test::Rig rig_{test::Link::kEthernet};
    const sim::Socket listener_ = sim::Socket::Listen(false, 0);
    DeviceObject* device_ = nullptr;
    sim::Bytes frames_;
    int bare_socket_ = -1;
    sim::Bytes bare_frame_;
    std::jthread thread_;
};

}  // namespace vexo::bench
