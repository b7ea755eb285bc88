#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/device/device_core.hpp"
#include "receive/swp/engine/hop.hpp"

namespace vexo {

// One FFT's worth of data: a packet, or several whose bodies are joined.
struct Frame : Packet {
    bool opens_run = false;    // the instrument begins a new run of overlapping acquisitions with it
    bool follows_gap = false;  // data was lost since the frame before
};

// Puts frames together from their packets, and finds the start of a frame again after a loss.
class FrameReader {
public:
    explicit FrameReader(const HopSetup& setup) : setup_(setup) {}

    // The body lasts until the next read.
    [[nodiscard]] Status Read(DeviceCore& core, Frame& frame);

    // What was read last is lost, and so is what its packets said of the instrument.
    void NoteGap() {
        gap_ = true;
        hop_status_ = RC_Ok;
    }

    // What the status words of the hop's packets say together: the first fault, in the order in which the
    // status rule looks for them, that any packet reports, else RC_OverRange if any is over range. With it
    // comes the status word of the first packet that says so, unless all say RC_Ok. The count starts again
    // with the next hop.
    struct HopStatus {
        Status status;
        std::uint16_t word;
    };
    HopStatus TakeHopStatus() { return {std::exchange(hop_status_, RC_Ok), hop_status_word_}; }

    // The link has discarded packets since the last read.
    bool Interrupted(const Bus& bus) const { return dropped_ && *dropped_ != Bus_DroppedPackets(bus); }

private:
    Status SkipRestOfBrokenFrame(DeviceCore& core);
    Status Join(DeviceCore& core, Frame& frame, bool& whole);
    bool FitsSetup(const Packet& first) const;
    void NoteStatus(const DeviceState& state);

    HopSetup setup_;
    std::vector<std::uint8_t> joined_;
    std::uint32_t packets_per_frame_ = 1;
    std::optional<std::uint64_t> dropped_;  // the link's count at the last read
    bool gap_ = false;
    Status hop_status_ = RC_Ok;  // of the packets that went into frames of `status_hop_`
    std::uint16_t hop_status_word_ = 0;
    std::uint32_t status_hop_ = 0;
};

}  // namespace vexo
