// The packets of the IP-setting exchange, and what they carry.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/wire.hpp"

namespace vexo {

enum class NetCfgType : std::uint8_t { kData = 1, kDataAck = 3, kCompletion = 5, kCompletionAck = 7 };

struct NetCfgPacket {
    NetCfgType type{};
    std::uint64_t device_id = 0;
    std::vector<std::uint8_t> payload;  // only a data packet needs one
};

std::vector<std::uint8_t> EncodeNetCfgPacket(const NetCfgPacket& packet);

// Nothing if the length field is false, the payload is longer than a request, or the CRC fails.
std::optional<NetCfgPacket> DecodeNetCfgPacket(Bytes datagram);

struct NetCfgRequest {
    std::uint64_t device_id = 0;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

std::vector<std::uint8_t> EncodeNetCfgRequest(const NetCfgRequest& request);

// The instrument's verdict on a request, 0 if it complied. Nothing if the payload ends before it.
std::optional<std::int8_t> DecodeNetCfgReplyStatus(Bytes payload);

}  // namespace vexo
