#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "simulator/instrument.hpp"
#include "simulator/tcp/socket.hpp"

namespace vexo::sim {

enum class FrameFlags {
    kConstant,    // frame_flag before every frame
    kNumbered,    // the frame's number, counted from 1 and taken modulo 256
    kZeroOnLast,  // frame_flag, but 0 before the last frame of each counted request and of a sweep's last hop
};

struct TcpOptions {
    bool ipv6 = false;
    std::uint16_t port = 0;  // 0 takes a free one
    // How far a stream may run ahead of the host's reading. At least 1.
    std::size_t frames_ahead = 4;
    // The byte before each data frame. The protocol gives it no value, so an instrument may send any, and
    // change it from one frame to the next.
    std::uint8_t frame_flag = 1;
    FrameFlags frame_flags = FrameFlags::kConstant;
    // Each answer is built over the last frame sent, as in a firmware that has one buffer for both: the
    // frame's header and packet stand in the answer's padding, the packet's byte count among them.
    bool answers_over_last_frame = false;
};

// Puts an instrument on the loopback interface. It serves one connection at a time, on a thread of its own.
class TcpFront {
public:
    explicit TcpFront(Instrument& instrument, const TcpOptions& options = {});
    ~TcpFront();

    std::uint16_t Port() const { return port_; }

    // Resets the connection and takes no other. May be called from any thread.
    void Unplug();

private:
    void Serve(Instrument& instrument, const TcpOptions& options);

    const Socket listener_;
    const std::uint16_t port_;
    std::mutex mutex_;
    bool unplugged_ = false;
    std::optional<Socket> connection_;
    std::jthread thread_;
};

}  // namespace vexo::sim
