#include "core/network/exchange_packet.hpp"

#include "core/network/crc32.hpp"

namespace vexo {
namespace {

constexpr std::size_t kHeaderBytes = 13;
constexpr std::size_t kCrcBytes = 4;
constexpr std::size_t kRequestBytes = 24;

// The payload follows the header, and the CRC of both ends the packet.
void HeaderLayout(const auto& field, auto& packet, auto& payload_bytes) {
    field(0, packet.type);
    field(1, payload_bytes);
    field(5, packet.device_id);
}

}  // namespace

std::vector<std::uint8_t> EncodeNetCfgPacket(const NetCfgPacket& packet) {
    const auto payload_bytes = static_cast<std::uint32_t>(packet.payload.size());
    const std::size_t crc_offset = kHeaderBytes + payload_bytes;
    std::vector<std::uint8_t> datagram(crc_offset + kCrcBytes);
    const WireWriter field(datagram);
    HeaderLayout(field, packet, payload_bytes);
    field.Copy(kHeaderBytes, packet.payload);
    field(crc_offset, Net_ComputeCrc32(Bytes(datagram).first(crc_offset)));
    return datagram;
}

std::optional<NetCfgPacket> DecodeNetCfgPacket(Bytes datagram) {
    if (datagram.size() < kHeaderBytes) return std::nullopt;
    const WireReader field(datagram);
    NetCfgPacket packet;
    std::uint32_t payload_bytes = 0;
    HeaderLayout(field, packet, payload_bytes);

    const std::size_t crc_offset = kHeaderBytes + payload_bytes;
    if (payload_bytes > kRequestBytes || datagram.size() != crc_offset + kCrcBytes) return std::nullopt;
    if (Net_ComputeCrc32(datagram.first(crc_offset)) != field.Get<std::uint32_t>(crc_offset)) {
        return std::nullopt;
    }

    const Bytes payload = field.Slice(kHeaderBytes, payload_bytes);
    packet.payload.assign(payload.begin(), payload.end());
    return packet;
}

std::vector<std::uint8_t> EncodeNetCfgRequest(const NetCfgRequest& request) {
    std::vector<std::uint8_t> payload(kRequestBytes);
    const WireWriter field(payload);
    field(8, request.device_id);
    field(16, request.address);
    field(20, request.mask);
    return payload;
}

std::optional<std::int8_t> DecodeNetCfgReplyStatus(Bytes payload) {
    constexpr std::size_t kStatusOffset = 1;
    if (payload.size() <= kStatusOffset) return std::nullopt;
    return WireReader(payload).Get<std::int8_t>(kStatusOffset);
}

}  // namespace vexo
