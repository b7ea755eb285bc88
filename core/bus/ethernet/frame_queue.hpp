#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "support/status.hpp"

namespace vexo {

struct EthFrameHead {
    Status status = RC_Ok;
    std::uint32_t packet_bytes = 0;
};

// A packet that arrived ahead of the answer to another request.
struct EthDataFrame {
    EthFrameHead head;
    std::vector<std::uint8_t> payload;
    bool interrupted = false;  // see PacketRequests::ExpectInterruption
};

// Holds such packets until the host reads them. When the host has fallen too far behind, further packets
// are dropped, and one empty frame stands where they were: the read that meets it fails, so that the gap
// does not go unnoticed.
class FrameQueue {
public:
    static constexpr std::size_t kMaxBytes = 256 << 20;

    bool Empty() const { return frames_.empty(); }
    std::size_t Size() const { return frames_.size(); }
    const EthDataFrame& Oldest() const { return frames_.front(); }

    // False if the queue did not grow.
    bool Push(EthDataFrame frame) {
        if (bytes_ + Cost(frame) > kMaxBytes) {
            if (!Empty() && frames_.back().payload.empty()) return false;
            frame = {.interrupted = frame.interrupted};
        }
        bytes_ += Cost(frame);
        frames_.push_back(std::move(frame));
        return true;
    }

    EthDataFrame Pop() {
        EthDataFrame frame = std::move(frames_.front());
        frames_.pop_front();
        bytes_ -= Cost(frame);
        return frame;
    }

private:
    static std::size_t Cost(const EthDataFrame& frame) { return sizeof frame + frame.payload.size(); }

    std::deque<EthDataFrame> frames_;
    std::size_t bytes_ = 0;
};

}  // namespace vexo
