// Changing a data packet on its way to the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tests/harness/rig.hpp"

namespace vexo::test {

struct PacketField {
    bool in_trailer;
    std::size_t offset;
};

constexpr PacketField InHeader(std::size_t offset) {
    return {false, offset};
}

constexpr PacketField InPayload(std::size_t offset) {
    return {false, sim::kHeaderBytes + offset};
}

constexpr PacketField InTrailer(std::size_t offset) {
    return {true, offset};
}

// Of every packet.
inline constexpr PacketField kHeaderSyncField = InHeader(0x00);
inline constexpr PacketField kUidField = InHeader(0x04);
inline constexpr PacketField kTypeField = InHeader(0x1C);
inline constexpr PacketField kPacketBytesField = InHeader(0x24);
inline constexpr PacketField kPayloadBytesField = InHeader(0x28);
inline constexpr PacketField kTrailerSyncField = InTrailer(0x00);
inline constexpr PacketField kStatusWordField = InTrailer(0x08);
inline constexpr PacketField kOverRangeField = InTrailer(0x0C);
inline constexpr PacketField kRunMarkField = InTrailer(0x0E);

// Of a hop, in a sweep, a scan or the network analyser.
inline constexpr PacketField kHopIndexField = InTrailer(0x38);
inline constexpr PacketField kFrameIndexField = InTrailer(0x40);
inline constexpr PacketField kHopSamplesField = InTrailer(0x44);
inline constexpr PacketField kNormaliserField = InTrailer(0x44);  // of an instrument's spectrum
inline constexpr PacketField kBinsField = InTrailer(0x48);
inline constexpr PacketField kFrameCountsField = InTrailer(0x4C);  // of a group, and of groups
inline constexpr PacketField kDividerField = InTrailer(0x56);
inline constexpr PacketField kValueCountField = InTrailer(0x70);
inline constexpr PacketField kPeakValueField = InTrailer(0x7C);
inline constexpr PacketField kPeakIndexField = InTrailer(0x80);
inline constexpr PacketField kPacketsPerFrameField = InTrailer(0x84);
inline constexpr PacketField kCellWidthField = InTrailer(0x8C);
inline constexpr PacketField kHasPositionsField = InTrailer(0x90);

// Of the three streams.
inline constexpr PacketField kIqFormatField = InTrailer(0x38);
inline constexpr PacketField kIqSamplesField = InTrailer(0x3C);
inline constexpr PacketField kDetectorPointsField = InTrailer(0x40);
inline constexpr PacketField kLineBinsField = InTrailer(0x38);
inline constexpr PacketField kLineCellWidthField = InTrailer(0x3C);
inline constexpr PacketField kLinePeakCodeField = InTrailer(0x44);
inline constexpr PacketField kLinePeakIndexField = InTrailer(0x48);

using PacketEdit = std::function<void(sim::Bytes&)>;

// The value's type gives the field's width.
template <typename T>
void SetField(sim::Bytes& packet, PacketField field, T value) {
    sim::Put(packet, (field.in_trailer ? packet.size() - sim::kTrailerBytes : 0) + field.offset, value);
}

template <typename T>
PacketEdit FieldEdit(PacketField field, T value) {
    return [=](sim::Bytes& packet) { SetField(packet, field, value); };
}

// Gives a packet a payload of `bytes`, cut from the end of its own or filled up with zeros, and says so in
// both of its lengths: a packet that an instrument sent at that size.
inline PacketEdit PayloadOf(std::size_t bytes) {
    return [=](sim::Bytes& packet) {
        const auto trailer = packet.end() - static_cast<std::ptrdiff_t>(sim::kTrailerBytes);
        const std::size_t had = packet.size() - sim::kHeaderBytes - sim::kTrailerBytes;
        if (bytes < had) {
            packet.erase(trailer - static_cast<std::ptrdiff_t>(had - bytes), trailer);
        } else {
            packet.insert(trailer, bytes - had, 0);
        }
        SetField(packet, kPacketBytesField, static_cast<std::uint32_t>(packet.size()));
        SetField(packet, kPayloadBytesField, static_cast<std::uint32_t>(bytes));
    };
}

// Changes one field of a coming packet. 0 is the next.
template <typename T>
void EditField(Rig& rig, std::size_t packet, PacketField field, T value) {
    rig.Faults().EditPacket(packet, FieldEdit(field, value));
}

}  // namespace vexo::test
