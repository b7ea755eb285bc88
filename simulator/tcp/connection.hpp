#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulator/instrument.hpp"
#include "simulator/tcp/socket.hpp"

namespace vexo::sim {

inline constexpr std::size_t kReplyBytes = 8192;     // a flag of 0, and the status block
inline constexpr std::size_t kFrameHeadBytes = 517;  // a flag, the status and the frame header

// Without an answer it is a refusal.
Bytes EncodeReply(const std::optional<Bytes>& answer);

// Every frame carries a whole read, with or without a packet in it.
Bytes EncodeFrame(std::int32_t status, ByteView packet, std::uint32_t bytes_per_read, std::uint8_t flag = 1);

// Speaks the Ethernet protocol on one connection until it ends. No frame is sent while the host has
// `frames_ahead` of them still to read. Each frame begins with `frame_flag`.
void ServeConnection(Instrument& instrument, const Socket& socket, std::size_t frames_ahead,
                     std::uint8_t frame_flag);

}  // namespace vexo::sim
