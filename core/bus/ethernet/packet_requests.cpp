#include "core/bus/ethernet/packet_requests.hpp"

#include <utility>

namespace vexo {

void PacketRequests::Reset() {
    sweep_request_due_ = stream_request_due_ = true;
    stream_requested_ = interrupted_ = frame_may_come_late_ = false;
}

void PacketRequests::SetStream(std::uint32_t trigger_mode, std::uint32_t packets_per_request) {
    trigger_mode_ = trigger_mode;
    packets_per_request_ = packets_per_request;
}

void PacketRequests::ExpectInterruption() {
    sweep_request_due_ = stream_request_due_ = interrupted_ = true;
    frame_may_come_late_ = false;
}

std::optional<EthPacketRequest> PacketRequests::BeforeRead() {
    frame_may_come_late_ = false;
    if (!streaming_) {
        stream_request_due_ = true;
        if (!std::exchange(sweep_request_due_, false)) return std::nullopt;
        return Request({});
    }
    sweep_request_due_ = stream_requested_ = true;
    const bool due = std::exchange(stream_request_due_, false);
    if (trigger_mode_ == 0) return BeforeCountedRead(due);
    if (!due) return std::nullopt;
    return Request({.trigger_mode = trigger_mode_});
}

std::optional<EthPacketRequest> PacketRequests::BeforeCountedRead(bool due) {
    if (interrupted_) {
        // The acquisition that was interrupted goes on from where it stood.
        countdown_ = packets_per_request_ > 1 ? countdown_ - 1 : 1;
        interrupted_ = countdown_ != 1;
        if (countdown_ < 1) {
            countdown_ = packets_per_request_;
            due = true;
        }
    } else {
        due = due || countdown_ == 1;
        countdown_ = due ? std::int64_t{packets_per_request_} : countdown_ - 1;
    }
    if (!due) return std::nullopt;
    return Request({.trigger_mode = trigger_mode_, .packets = packets_per_request_});
}

std::optional<EthPacketRequest> PacketRequests::Request(EthPacketRequest request) {
    asked_ = request.packets ? Asked::kCounted : Asked::kForGood;
    waited_in_vain_ = false;
    return request;
}

void PacketRequests::NoteSkippedFrame() {
    if (!std::exchange(frame_may_come_late_, false) && countdown_ > 1) --countdown_;
}

void PacketRequests::NoteInterruptedFrame(std::size_t frames_left) {
    if (--countdown_ == 1) interrupted_ = false;
    if (frames_left == 1) sweep_request_due_ = stream_request_due_ = true;
}

}  // namespace vexo
