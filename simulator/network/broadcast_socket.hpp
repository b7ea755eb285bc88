#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "simulator/bytes.hpp"

namespace vexo::sim {

inline constexpr std::uint16_t kAnnouncementPort = 50000;
inline constexpr std::uint16_t kDiscoveryPort = 50002;
inline constexpr std::uint16_t kIpSettingPort = 50003;

// A UDP socket on one interface of the calling thread's network namespace. It shares its port with nobody.
class BroadcastSocket {
public:
    struct Datagram {
        Bytes bytes;
        std::string source;  // as "192.168.1.2:50003"
    };

    // Port 0 takes any free one. Throws if the socket cannot be had.
    explicit BroadcastSocket(const std::string& interface, std::uint16_t port = 0);
    BroadcastSocket(const BroadcastSocket&) = delete;
    BroadcastSocket& operator=(const BroadcastSocket&) = delete;
    ~BroadcastSocket();

    void Send(std::uint16_t port, ByteView bytes) const;
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout) const;

private:
    int descriptor_;
};

}  // namespace vexo::sim
