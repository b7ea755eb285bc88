// What an instrument broadcasts unasked.
#pragma once

#include <array>
#include <thread>

#include "simulator/network/broadcast_socket.hpp"

namespace vexo::sim {

struct ListedDevice {
    std::uint64_t id = 0;
    std::array<std::uint8_t, 4> address{};
};

// The list for the discovery port. A byte that the host only passes on holds its own offset in the record.
Bytes DeviceList(const std::vector<ListedDevice>& devices);

// Broadcasts one datagram over and over, for as long as it lives.
class Announcer {
public:
    Announcer(const std::string& interface, std::uint16_t port, Bytes datagram);

private:
    BroadcastSocket socket_;
    std::jthread thread_;
};

}  // namespace vexo::sim
