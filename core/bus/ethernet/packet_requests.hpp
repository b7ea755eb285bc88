#pragma once

#include <cstdint>
#include <optional>

#include "core/bus/rx_hardware_config.hpp"

namespace vexo {

// What follows the packet format in a request: nothing for a sweep, one field for a stream without end, and
// both for a counted one.
struct EthPacketRequest {
    std::optional<std::uint32_t> trigger_mode;
    std::optional<std::uint32_t> packets;
};

// Decides which reads have to ask the instrument for packets. One request starts a sweep or a continuous
// stream for good; a counted stream needs one for each acquisition.
class PacketRequests {
public:
    void Reset();
    void SetStream(std::uint32_t trigger_mode, std::uint32_t packets_per_request);
    void ExpectInterruption();

    // A request does not say which form it has. Both ends go by the last receiver record that was sent.
    void NoteRecord(OutputKind kind) { streaming_ = kind >= OutputKind::kIqStream; }

    // The request, if any, that has to go out before the next frame is taken.
    std::optional<EthPacketRequest> BeforeRead();

    // That read gave up waiting. Its frame is still to come, so the next read takes its place.
    void NoteNoAnswer() { frame_owed_ = true; }

    // A frame that was asked for will never be read.
    void NoteSkippedFrame();

    // In place of BeforeRead, for a frame that was kept through an interruption.
    void NoteInterruptedFrame(std::size_t frames_left);

    bool Interrupted() const { return interrupted_; }

    // A stream must have no gaps. A sweep repeats itself, and its stale hops are better dropped.
    bool KeepsFrames() const { return interrupted_ || stream_requested_; }

private:
    std::optional<EthPacketRequest> BeforeCountedRead(bool due);

    bool streaming_ = false;
    bool sweep_request_due_ = true;
    bool stream_request_due_ = true;
    bool stream_requested_ = false;
    bool interrupted_ = false;
    bool frame_owed_ = false;
    std::uint32_t trigger_mode_ = 0;
    std::uint32_t packets_per_request_ = 0;
    std::int64_t countdown_ = 0;  // 1 when the last packet of a counted request has been read
};

}  // namespace vexo
