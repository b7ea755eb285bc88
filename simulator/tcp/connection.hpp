#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulator/instrument.hpp"
#include "simulator/tcp/front.hpp"
#include "simulator/tcp/socket.hpp"

namespace vexo::sim {

inline constexpr std::size_t kReplyBytes = 8192;               // a flag of 0, and the status block
inline constexpr std::size_t kFlagStatusAndHeaderBytes = 517;  // before the packet of a frame

// Without an answer it is a refusal. The padding is `over`'s, where that is given.
Bytes EncodeReply(const std::optional<Bytes>& answer, ByteView over = {});

// Every frame carries a whole read, with or without a packet in it.
Bytes EncodeFrame(std::int32_t status, ByteView packet, std::uint32_t bytes_per_read, std::uint8_t flag = 1);

// Speaks the Ethernet protocol on one connection until it ends, as `options` say.
void ServeConnection(Instrument& instrument, const Socket& socket, const TcpOptions& options);

}  // namespace vexo::sim
