/*
 * Lays out the samples of a transfer in a frame of equal slots. SlotCounts splits header, data and
 * tail into runs of slots; FrameBytes sizes the buffer from those counts, and SIG_BuildStreamFrame
 * writes at the positions they give. Sizing and writing have to use the same counts, or the
 * closing sync could land outside the buffer.
 */
#include "transmit/sig/stream_frame.hpp"

#include <algorithm>

#include "core/bus/packet.hpp"

namespace vexo {
namespace {

constexpr std::int32_t kLeadingSlots = 4;

struct SlotCounts {
    // The fixed slots are taken off: a 256-byte header in 4-byte slots is 64 slots, so 60 of
    // filler. A 20-byte header in 16-byte slots gives 1 - 4 = -3.
    SlotCounts(const SigStreamFrame& frame, std::size_t data_bytes)
        : header(static_cast<std::int32_t>(frame.header_bytes / frame.SlotBytes()) - kLeadingSlots),
          data(static_cast<std::int32_t>(data_bytes / frame.SlotBytes())),
          tail(static_cast<std::int32_t>(frame.tail_bytes / frame.SlotBytes()) - 1) {}

    // A negative count is sent as it is, and stands for no filler.
    std::size_t FirstDataSlot() const { return kLeadingSlots + std::max(header, 0); }
    std::size_t LastSlot() const { return FirstDataSlot() + data + std::max(tail, 0); }

    std::int32_t header;
    std::int32_t data;
    std::int32_t tail;
};

}  // namespace

std::uint32_t WordsPerSample(std::uint16_t sample_width_bits) {
    switch (sample_width_bits) {
        case 8:
        case 12: return 4;
        case 16:
        case 18:
        case 24: return 2;
        default: return 1;
    }
}

std::size_t FrameBytes(const SigStreamFrame& frame, std::size_t data_bytes) {
    const std::size_t slots = SlotCounts(frame, data_bytes).LastSlot() + 1;
    // For 160 data bytes in 16-byte slots, a 20-byte header and an 8-byte tail add up to 188
    // bytes, but the 4 + 10 + 1 slots need 240.
    return std::max(frame.header_bytes + data_bytes + frame.tail_bytes, slots * frame.SlotBytes());
}

std::vector<std::uint8_t> SIG_BuildStreamFrame(Bytes data, const SigStreamFrame& frame) {
    const SlotCounts counts(frame, data.size());
    const std::size_t slot = frame.SlotBytes();
    std::vector<std::uint8_t> buffer(FrameBytes(frame, data.size()));

    const WireWriter field(buffer);
    field(0, kHeaderSync);
    field(1 * slot, counts.header);
    field(2 * slot, counts.data);
    field(3 * slot, counts.tail);
    // A remainder smaller than a slot is left out: 30 bytes in 8-byte slots give a count of 3, and
    // 24 bytes are copied.
    field.Copy(counts.FirstDataSlot() * slot, data.first(counts.data * slot));
    field(counts.LastSlot() * slot, kTrailerSync);
    return buffer;
}

}  // namespace vexo
