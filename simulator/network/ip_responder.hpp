#pragma once

#include <map>
#include <thread>

#include "simulator/network/broadcast_socket.hpp"

namespace vexo::sim {

// The instrument's end of the IP-setting exchange, with a network as bad as the test likes in front of it.
class IpResponder {
public:
    enum Type : std::uint8_t { kData = 1, kDataAck = 3, kCompletion = 5, kCompletionAck = 7 };

    struct Behaviour {
        std::uint64_t id = 0;
        std::optional<std::int8_t> status = 0;  // without one, the reply is lost
        std::map<Type, int> losses;             // how many of the host's packets of each type go unheard
        bool noisy = false;  // every packet goes twice, behind damaged and foreign ones that claim a refusal
    };

    struct Record {
        std::vector<BroadcastSocket::Datagram> sent_by_host;  // the lost ones too
        Bytes applied;                                        // the new address, then the new mask
    };

    IpResponder(const std::string& interface, Behaviour behaviour);

    // Waits for the network to fall silent, and stops.
    Record Finish();

private:
    void Serve(const std::stop_token& stop);
    void Answer(ByteView packet);
    void Reply(std::int8_t status);
    void Send(Type type, ByteView payload = {}) const;
    void SendNoise(Type type) const;

    Behaviour behaviour_;
    Bytes request_;
    Record record_;
    BroadcastSocket receiver_;
    BroadcastSocket sender_;  // on a port of its own, by which its echoes are known
    std::jthread thread_;
};

}  // namespace vexo::sim
