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

    // That read gave up waiting. It counts as a read all the same, so that a packet that never comes costs
    // that read alone: the next request goes out when the acquisition's count comes round, as it would have.
    void NoteNoAnswer() { frame_may_come_late_ = waited_in_vain_ = true; }

    // A frame that was asked for will never be read.
    void NoteSkippedFrame();

    // In place of BeforeRead, for a frame that was kept through an interruption.
    void NoteInterruptedFrame(std::size_t frames_left);

    bool Interrupted() const { return interrupted_; }

    // Whether the instrument may still send a frame that was asked for: once a sweep or a stream without end
    // has been asked for, until packets are asked for in another way; and from the request for a counted
    // acquisition until its last packet has been read, or until the next request where a read waited in
    // vain. A configuration leaves this as it stands, since what was asked for goes on until the
    // instrument is stopped.
    bool FramesMayStillCome() const {
        return asked_ == Asked::kForGood ||
               (asked_ == Asked::kCounted && (countdown_ != 1 || waited_in_vain_));
    }

    // A stream must have no gaps. A sweep repeats itself, and its stale hops are better dropped.
    bool KeepsFrames() const { return interrupted_ || stream_requested_; }

private:
    enum class Asked {
        kNothing,
        kForGood,  // a sweep, or a stream without end
        kCounted,
    };

    std::optional<EthPacketRequest> BeforeCountedRead(bool due);
    std::optional<EthPacketRequest> Request(EthPacketRequest request);

    bool streaming_ = false;  // the reads take a stream's form of request; see NoteRecord

    // The next read of a sweep sends a request. Set by Reset, by ExpectInterruption, by every read of a
    // stream (so that a sweep after one asks anew) and when the last frame kept through an interruption is
    // taken. Cleared once the request has gone out.
    bool sweep_request_due_ = true;

    // The same for a stream. Set at the same times, a sweep's read standing for a stream's. Cleared by the
    // next read of a stream, whether or not that read sends a request: a counted stream also asks whenever
    // its countdown comes round.
    bool stream_request_due_ = true;

    // A stream has been asked for since the last Reset, so frames that come ahead of an answer are its, and
    // are kept. Set by every read of a stream; cleared only by Reset.
    bool stream_requested_ = false;

    // Set by ExpectInterruption. Frames that come ahead of an answer are then kept and marked, and each read
    // takes the next of them in place of a request. In a counted stream it is cleared once the countdown
    // reaches the last packet of the acquisition that was under way; otherwise only Reset clears it.
    bool interrupted_ = false;

    // The last read waited in vain, and was counted, but the frame it asked for may still come. A frame
    // dropped ahead of an answer is then that one, and is not counted again. Set by NoteNoAnswer. Cleared by
    // the next read, by a dropped frame, and by Reset and ExpectInterruption.
    bool frame_may_come_late_ = false;

    // What the latest request asked for, and whether a read has waited in vain since then.
    Asked asked_ = Asked::kNothing;
    bool waited_in_vain_ = false;

    std::uint32_t trigger_mode_ = 0;
    std::uint32_t packets_per_request_ = 0;
    std::int64_t countdown_ = 0;  // 1 when the last packet of a counted request has been read
};

}  // namespace vexo
