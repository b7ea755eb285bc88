#pragma once

#include <cstddef>

#include "simulator/instrument.hpp"
#include "simulator/tcp/socket.hpp"

namespace vexo::sim {

// Speaks the Ethernet protocol on one connection until it ends. No frame is sent while the host has
// `frames_ahead` of them still to read; with kAlways only the socket's buffers hold the stream back.
void ServeConnection(Instrument& instrument, const Socket& socket, std::size_t frames_ahead);

}  // namespace vexo::sim
