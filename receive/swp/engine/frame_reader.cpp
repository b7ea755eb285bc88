#include "receive/swp/engine/frame_reader.hpp"

#include <algorithm>
#include <utility>

#include "core/device/receiver_control.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kOpensRun = 1;

// A frame's further packets need not describe it again.
bool DescribesFrame(const PacketInfo& packet) {
    return packet.hop.packets_per_frame != 0;
}

bool SameFrame(const HopBlock& one, const HopBlock& other) {
    return one.hop_index == other.hop_index && one.frame_index == other.frame_index;
}

}  // namespace

Status FrameReader::Read(DeviceCore& core, Frame& frame) {
    VEXO_TRY(SkipRestOfBrokenFrame(core));
    VEXO_TRY(ReadOwnPacket(core, frame));
    bool whole = false;
    VEXO_TRY(Join(core, frame, whole));
    if (!whole) {
        gap_ = true;
        VEXO_TRY(Join(core, frame, whole));
    }
    frame.follows_gap = std::exchange(gap_, false);
    return whole ? RC_Ok : RC_PacketMismatch;
}

// Packets do not say which part of their frame they are, but the link knows how many it has discarded.
Status FrameReader::SkipRestOfBrokenFrame(DeviceCore& core) {
    const std::uint64_t total = Bus_DroppedPackets(core.bus);
    std::uint64_t lost = total - std::exchange(dropped_, total).value_or(total);
    if (lost != 0) gap_ = true;
    for (; lost % packets_per_frame_ != 0; ++lost) {
        Packet unused;
        VEXO_TRY(ReadOwnPacket(core, unused));
    }
    return RC_Ok;
}

// `frame` comes in as its first packet. If a packet of another frame turns up, it goes out as that one.
Status FrameReader::Join(DeviceCore& core, Frame& frame, bool& whole) {
    const std::uint64_t packets = frame.info.hop.packets_per_frame;
    const std::size_t part_bytes = frame.body.size();
    const std::size_t room = std::max<std::size_t>(kMaxPacketBytes, 2 * planned_frame_bytes_);
    if (packets == 0 || packets * (part_bytes + kPacketOverheadBytes) > room) return RC_PacketMismatch;

    packets_per_frame_ = frame.info.hop.packets_per_frame;
    frame.opens_run = frame.info.state.StateWordB == kOpensRun;
    whole = true;
    if (packets == 1) return RC_Ok;

    joined_.assign(frame.body.begin(), frame.body.end());
    for (std::uint64_t part = 1; part < packets; ++part) {
        Packet next;
        VEXO_TRY(ReadOwnPacket(core, next));
        if (DescribesFrame(next.info)) {
            whole = SameFrame(next.info.hop, frame.info.hop);
            static_cast<Packet&>(frame) = next;
            if (!whole) return RC_Ok;
            frame.opens_run |= next.info.state.StateWordB == kOpensRun;
        }
        const Bytes body = Chunk(next.body, 0, part_bytes);
        joined_.insert(joined_.end(), body.begin(), body.end());
    }
    frame.body = joined_;
    return RC_Ok;
}

}  // namespace vexo
