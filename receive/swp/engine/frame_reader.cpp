#include "receive/swp/engine/frame_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/bus/state_words.hpp"
#include "core/device/receiver_control.hpp"
#include "receive/swp/engine/hop_trace.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kOpensRun = 1;

// The instrument may round a frame up to whole transfers.
constexpr std::size_t kSparePackets = 8;

// A frame's further packets need not describe it again.
bool Describes(const HopBlock& further, const HopBlock& first) {
    return further.packets_per_frame == first.packets_per_frame && further.bins == first.bins;
}

bool SameFrame(const HopBlock& one, const HopBlock& other) {
    return one.hop_index == other.hop_index && one.frame_index == other.frame_index;
}

// Tunings are given in whole hertz.
constexpr double kTuningResolutionHz = 1;

// Both ends of a hop, and so every point between them, within a quarter of a hop of where a truthful
// instrument's packet puts them. That leaves room for the instrument's own tuning steps, but none for a hop
// in another's place, or one that is not a hop wide, however long the sweep.
bool IsWherePlanned(const HopSetup& setup, const HopGeometry& geometry, std::uint32_t hop) {
    const double allowed_hz = setup.hop_span_hz / 4 + kTuningResolutionHz;
    const double start_hz = setup.tuned.StartHz(hop);
    const double end_hz = start_hz + setup.tuned.span_hz;
    return std::fabs(geometry.start_hz - start_hz) <= allowed_hz &&
           std::fabs(geometry.start_hz + geometry.span_hz - end_hz) <= allowed_hz;
}

// The codes that the status rule gives, in the order in which it tests a packet's words. The first of them
// that any packet of a hop gives is what the rule gives for the hop's words joined: a bit that must be set
// counts as set if it is in all of them, and a fault bit or the over-range word if it is in any.
constexpr std::array kStatusRuleOrder{
    RC_StatusBit0Clear, RC_StatusBit3Clear, RC_StatusBit2Clear, RC_StatusBit1Clear, RC_StatusBit5Set,
    RC_StatusBit15Set,  RC_StatusBit7Set,   RC_StatusBit6Set,   RC_StatusBit8Clear, RC_OverRange,
};

Status Graver(Status one, Status other) {
    for (const Status code : kStatusRuleOrder) {
        if (one == code || other == code) return code;
    }
    return RC_Ok;
}

}  // namespace

Status FrameReader::Read(DeviceCore& core, Frame& frame) {
    VEXO_TRY(SkipRestOfBrokenFrame(core));
    VEXO_TRY(ReadOwnPacket(core, frame));
    bool whole = false;
    VEXO_TRY(Join(core, frame, whole));
    if (!whole) {
        NoteGap();
        VEXO_TRY(Join(core, frame, whole));
    }
    frame.follows_gap = std::exchange(gap_, false);
    if (!whole) return RC_PacketMismatch;
    // A scan of levels alone has no frequencies to hold the packets to.
    if (!setup_.levels_only &&
        !IsWherePlanned(setup_, HopGeometry(frame.info, core.traits.firmware, setup_.hop_span_hz),
                        frame.info.hop.hop_index)) {
        return RC_PacketMismatch;
    }
    return RC_Ok;
}

// Packets do not say which part of their frame they are, but the link knows how many it has discarded.
Status FrameReader::SkipRestOfBrokenFrame(DeviceCore& core) {
    const std::uint64_t total = Bus_DroppedPackets(core.bus);
    std::uint64_t lost = total - std::exchange(dropped_, total).value_or(total);
    if (lost != 0) NoteGap();
    for (; lost % packets_per_frame_ != 0; ++lost) {
        Packet unused;
        VEXO_TRY(ReadOwnPacket(core, unused));
    }
    return RC_Ok;
}

// `frame` comes in as its first packet. If a packet of another frame turns up, it goes out as that one.
Status FrameReader::Join(DeviceCore& core, Frame& frame, bool& whole) {
    if (!FitsSetup(frame)) return RC_PacketMismatch;
    if (frame.info.hop.hop_index != status_hop_) hop_status_ = RC_Ok;
    status_hop_ = frame.info.hop.hop_index;
    NoteStatus(frame.info.state);
    packets_per_frame_ = frame.info.hop.packets_per_frame;
    frame.opens_run = frame.info.state.StateWordB == kOpensRun;
    whole = true;
    if (packets_per_frame_ == 1) return RC_Ok;

    const std::size_t part_bytes = frame.body.size();
    joined_.assign(frame.body.begin(), frame.body.end());
    for (std::uint32_t part = 1; part < packets_per_frame_; ++part) {
        Packet next;
        if (const Status status = ReadOwnPacket(core, next); status != RC_Ok) {
            NoteGap();
            return status;
        }
        if (Describes(next.info.hop, frame.info.hop)) {
            whole = SameFrame(next.info.hop, frame.info.hop);
            static_cast<Packet&>(frame) = next;
            if (!whole) return RC_Ok;
            frame.opens_run |= next.info.state.StateWordB == kOpensRun;
        }
        NoteStatus(next.info.state);
        const Bytes body = Chunk(next.body, 0, part_bytes);
        joined_.insert(joined_.end(), body.begin(), body.end());
    }
    frame.body = joined_;
    return RC_Ok;
}

// Every packet of a frame has a status word of its own, even one that does not describe the frame.
void FrameReader::NoteStatus(const DeviceState& state) {
    const Status graver = Graver(hop_status_, PacketStatus(state));
    if (graver != hop_status_) hop_status_word_ = state.StatusWord;
    hop_status_ = graver;
}

bool FrameReader::FitsSetup(const Packet& first) const {
    const HopBlock& block = first.info.hop;
    if (block.hop_index >= setup_.hop_count || block.packets_per_frame == 0 || first.body.empty()) {
        return false;
    }
    const std::size_t frame_bytes = setup_.host && first.info.type == PacketType::kRawSamples
                                        ? setup_.host->FrameBytes(block.sample_format)
                                        : std::size_t{setup_.hop_points} * kSpectrumPointBytes;
    return block.packets_per_frame <= frame_bytes / first.body.size() + kSparePackets;
}

}  // namespace vexo
