/*
 * Lays out a packet as the bytes that go on the wire: a 56-byte header, the payload, padding up to
 * a size the packet may ask for, and a 512-byte trailer. EncodePacket sizes the buffer first, so
 * that the header can state the full length and the trailer can be placed from the end. The
 * trailer is built in layers, with the packet's own bytes at the bottom and the common fields and
 * events on top.
 */
#include "simulator/packet.hpp"

#include <algorithm>

namespace vexo::sim {
namespace {

using Field = std::span<std::uint8_t>;

void PutHeader(Field header, const Packet& packet, const Identity& identity, std::size_t total_bytes) {
    Put(header, 0x00, kHeaderSync);
    Put(header, 0x04, identity.uid);
    Put(header, 0x0C, identity.model);
    Put(header, 0x10, identity.hardware_version);
    Put(header, 0x14, identity.mcu_version);
    Put(header, 0x18, identity.fpga_version);
    Put(header, 0x1C, packet.type);
    Put(header, 0x24, static_cast<std::uint32_t>(total_bytes));
    Put(header, 0x28, static_cast<std::uint32_t>(packet.payload.size()));
    Put(header, 0x30, packet.sample_counter);
}

// The date is tucked into the gaps between the header's fields.
void PutSatelliteDate(Field header, const Gnss& gnss) {
    // The gaps are the upper halves of the words at 0x0C, 0x10, 0x1C and 0x20, so a field put at
    // the start of one of them must stay within two bytes.
    constexpr std::array<std::size_t, 4> kOffsetsA{0x0E, 0x0F, 0x12, 0x13};
    constexpr std::array<std::size_t, 4> kOffsetsB{0x1E, 0x1F, 0x22, 0x23};
    for (std::size_t i = 0; i < kOffsetsA.size(); ++i) {
        Put(header, kOffsetsA[i], gnss.date_a[i]);
        Put(header, kOffsetsB[i], gnss.date_b[i]);
    }
}

void PutTrailer(Field trailer, const StateWords& state, const Identity& identity, const Gnss& gnss) {
    Put(trailer, 0x00, kTrailerSync);
    Put(trailer, 0x04, state.temperature);
    Put(trailer, 0x06, gnss.altitude);
    Put(trailer, 0x08, state.status);
    Put(trailer, 0x0A, gnss.flags);
    Put(trailer, 0x0C, state.over_range);
    Put(trailer, 0x0E, state.run_mark);
    Put(trailer, 0x10, gnss.time);
    Put(trailer, 0x18, gnss.latitude);
    Put(trailer, 0x1C, gnss.longitude);
    Put(trailer, 0x20, state.gain_code);
    Put(trailer, 0x22, state.clock_term2);
    Put(trailer, 0x24, state.frequency_hz);
    Put(trailer, 0x2C, state.band_and_path);
    Put(trailer, 0x34, state.clock_term1);
    Put(trailer, 0xB0, identity.uid_extension);
}

void PutEvents(Field trailer, const EventList& list) {
    constexpr std::size_t kMaxEvents = 25;
    // The block fills the trailer to its last byte: 25 values from 12 end at 112, where the times
    // begin, and 25 times end at 312, which with 0xC8 makes 512. One more event would overwrite
    // the first time and run past the end.
    const Field block = trailer.subspan(0xC8);
    Put(block, 0, list.time_stamp);
    Put(block, 8, static_cast<std::uint16_t>(list.events.size()));
    for (std::size_t i = 0; i < std::min(list.events.size(), kMaxEvents); ++i) {
        Put(block, 12 + 4 * i, list.events[i].value);
        Put(block, 0x70 + 8 * i, list.events[i].time);
    }
}

}  // namespace

Bytes EncodePacket(const Packet& packet, const Identity& identity, const Gnss& gnss) {
    Bytes bytes(std::max(packet.padded_bytes, kHeaderBytes + packet.payload.size() + kTrailerBytes));
    const Field trailer = Field(bytes).last(kTrailerBytes);

    PutHeader(bytes, packet, identity, bytes.size());
    PutSatelliteDate(bytes, gnss);
    std::ranges::copy(packet.payload, bytes.begin() + kHeaderBytes);
    // This copies all 512 bytes, so it must come before PutTrailer and PutEvents, or it would wipe
    // out what they write.
    std::ranges::copy(packet.trailer, trailer.begin());
    PutTrailer(trailer, packet.state, identity, gnss);
    if (packet.type >= PacketType::kIq) PutEvents(trailer, packet.event_list);
    return bytes;
}

}  // namespace vexo::sim
