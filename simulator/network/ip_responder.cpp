/*
 * Plays the device's side of a handshake over broadcast UDP, on a thread of its own. The host's
 * data packet is stored and acknowledged, its completion brings acknowledgements and then the
 * reply, and its acknowledgement of that reply is answered with a completion. Only that thread
 * touches the request and the record until Finish has joined it, so they need no lock.
 */
#include "simulator/network/ip_responder.hpp"

#include <algorithm>

#include "simulator/network/crc32.hpp"

namespace vexo::sim {
namespace {

constexpr std::chrono::milliseconds kSilence{30};

constexpr std::size_t kLengthOffset = 1;
constexpr std::size_t kIdOffset = 5;
constexpr std::size_t kHeaderBytes = 13;
constexpr std::size_t kCrcBytes = 4;

constexpr std::size_t kStatusOffset = 1;
constexpr std::size_t kAddressOffset = 16;
constexpr std::size_t kRequestBytes = 24;

Bytes Packet(IpResponder::Type type, std::uint64_t id, ByteView payload) {
    Bytes packet(kHeaderBytes + payload.size());
    Put(packet, 0, type);
    Put(packet, kLengthOffset, static_cast<std::uint32_t>(payload.size()));
    Put(packet, kIdOffset, id);
    std::ranges::copy(payload, packet.begin() + kHeaderBytes);
    Append(packet, Crc32(packet));
    return packet;
}

ByteView Payload(ByteView packet) {
    return packet.subspan(kHeaderBytes, packet.size() - kHeaderBytes - kCrcBytes);
}

// Rebuilds the packet from its own type and payload and compares, so a wrong length field, id or
// checksum fails in one test. The size check keeps the subtraction in Payload from wrapping round.
bool IsSoundPacketFor(std::uint64_t id, const Bytes& packet) {
    return packet.size() >= kHeaderBytes + kCrcBytes &&
           packet == Packet(Get<IpResponder::Type>(packet, 0), id, Payload(packet));
}

}  // namespace

IpResponder::IpResponder(const std::string& interface, Behaviour behaviour)
    : behaviour_(std::move(behaviour)),
      receiver_(interface, kIpSettingPort),
      sender_(interface),
      thread_([this](const std::stop_token& stop) { Serve(stop); }) {}

// Works once: a second call would join a thread that is no longer joinable, which throws.
IpResponder::Record IpResponder::Finish() {
    thread_.request_stop();
    thread_.join();
    return record_;
}

void IpResponder::Serve(const std::stop_token& stop) {
    const std::string host_port = ':' + std::to_string(kIpSettingPort);
    for (;;) {
        // Read before the wait, so the loop ends only after a wait that began after the stop
        // request and brought nothing.
        const bool stopping = stop.stop_requested();
        const auto datagram = receiver_.Receive(kSilence);
        if (!datagram && stopping) return;
        if (!datagram || !datagram->source.ends_with(host_port)) continue;
        record_.sent_by_host.push_back(*datagram);
        if (IsSoundPacketFor(behaviour_.id, datagram->bytes)) Answer(datagram->bytes);
    }
}

void IpResponder::Answer(ByteView packet) {
    const auto type = Get<Type>(packet, 0);
    // A type with no entry starts at 0 and is answered; with 2, the first two packets are dropped
    // and the third gets through.
    if (behaviour_.losses[type]-- > 0) return;

    if (type == kData && Payload(packet).size() == kRequestBytes) {
        request_ = ToBytes(Payload(packet));
        Send(kDataAck);
    } else if (type == kCompletion && !request_.empty()) {
        for (int copy = 0; copy < 3; ++copy) Send(kCompletionAck);
        // With no status the address is still applied, but no reply goes out.
        if (behaviour_.status.value_or(0) == 0) {
            record_.applied = ToBytes(ByteView(request_).subspan(kAddressOffset));
        }
        if (behaviour_.status) Reply(*behaviour_.status);
    } else if (type == kDataAck) {
        Send(kCompletion);
    }
}

void IpResponder::Reply(std::int8_t status) {
    Bytes reply = request_;
    Put(reply, kStatusOffset, status);
    Send(kData, reply);
}

void IpResponder::Send(Type type, ByteView payload) const {
    if (behaviour_.noisy) SendNoise(type);
    for (int copy = 0; copy < (behaviour_.noisy ? 2 : 1); ++copy) {
        sender_.Send(kIpSettingPort, Packet(type, behaviour_.id, payload));
    }
}

void IpResponder::SendNoise(Type type) const {
    const Bytes refusal(kRequestBytes, 9);
    Bytes damaged = Packet(type, behaviour_.id, refusal);
    damaged.back() ^= 1;
    Bytes padded = Packet(type, behaviour_.id, refusal);
    padded.push_back(0);
    const Bytes foreign = Packet(type, behaviour_.id + 1, refusal);
    // This one has the right id and checksum, but no payload to hold a status.
    const Bytes without_status = Packet(kData, behaviour_.id, {});
    for (const Bytes& packet : {damaged, padded, foreign, without_status, Bytes{}}) {
        sender_.Send(kIpSettingPort, packet);
    }
}

}  // namespace vexo::sim
