// How the IQ stream and the power detector cut their data into transfers and packets. An item is an IQ pair
// or a detector point.
#pragma once

#include <cstdint>

#include "core/bus/rx_hardware_config.hpp"

namespace vexo {

struct Acquisition {
    bool continuous;
    std::uint64_t items;  // of a counted one
    std::uint32_t item_bytes;
};

struct PacketPlan {
    std::uint32_t bytes_per_read;
    std::uint64_t packet_count;
    std::uint64_t total_items;  // 0 for a stream without end
    std::uint64_t total_bytes;
    std::uint32_t items_per_packet;
    std::uint32_t bytes_per_packet;
};

// The smallest transfer size that holds a counted acquisition of four-byte items, or else the largest.
std::uint16_t TransferKilobytes(std::uint32_t trigger_mode, std::uint64_t items);

// A read is one, two or four transfers of `transfer_bytes`.
PacketPlan PlanPackets(const Acquisition& acquisition, std::uint32_t transfer_bytes);

// The counts of an acquisition whose packets have `room_bytes`, at least one item's, for data.
PacketPlan SplitIntoPackets(std::uint64_t items, std::uint32_t item_bytes, std::uint32_t room_bytes);

// Whether a packet that brings `items` is one that the plan announced: every packet brings `items_per_packet`
// but the last of several, which brings what is left of `total_items`. Packets carry no index, so a packet as
// short as the last is taken for it wherever it comes.
bool IsPlannedPacket(std::uint64_t items, std::uint64_t packet_count, std::uint64_t total_items,
                     std::uint32_t items_per_packet);

void WritePacketPlan(const PacketPlan& plan, RxHardwareConfig& record);

// How long the samples of a packet take to come, rounded up.
std::uint32_t PacketMilliseconds(const RxHardwareConfig& record, std::uint32_t samples);

}  // namespace vexo
