#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/network/addresses.hpp"
#include "support/wire.hpp"

namespace vexo {

struct Datagram {
    std::vector<std::uint8_t> bytes;
    IPv4 sender{};
    std::string interface;  // as it was given to UdpPort::Listen
};

// One UDP port number, open on any number of interfaces and served on the calling thread.
class UdpPort {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* kAnyInterface = "";

    explicit UdpPort(std::uint16_t number);
    ~UdpPort();

    // Opens the port on one more interface, unless it is open there already. False if the system refuses.
    bool Listen(const std::string& interface);
    bool IsListening() const;

    // The next datagram from any of the interfaces. Nothing once the deadline has passed, or when the last
    // socket has failed. What this port broadcast comes back here too.
    std::optional<Datagram> Receive(Clock::time_point deadline);

    // Sends to the same port of every machine on `from`'s interface, which must be listened on. A datagram
    // that cannot be sent is lost like any other.
    void Broadcast(const LocalAddress& from, Bytes bytes);

private:
    struct Sockets;

    std::uint16_t number_;
    std::unique_ptr<Sockets> sockets_;
};

}  // namespace vexo
