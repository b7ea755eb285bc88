#include "receive/stream/packet_plan.hpp"

#include <algorithm>
#include <bit>

#include "core/bus/packet.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kMaxTransferKilobytes = 16;
constexpr std::uint32_t kMaxTransfersPerRead = 4;

// The least power of two, up to `most`, of units that hold the acquisition as one packet.
std::uint32_t UnitsToHold(const Acquisition& acquisition, std::uint32_t unit_bytes, std::uint32_t most) {
    if (acquisition.continuous || acquisition.items > unit_bytes * most) return most;
    const auto bytes = static_cast<std::uint32_t>(acquisition.items) * acquisition.item_bytes;
    return std::min(most, std::bit_ceil(DivideRoundingUp(bytes + kPacketOverheadBytes, unit_bytes)));
}

}  // namespace

std::uint16_t TransferKilobytes(std::uint32_t trigger_mode, std::uint64_t items) {
    const Acquisition acquisition{.continuous = trigger_mode != 0, .items = items, .item_bytes = 4};
    return static_cast<std::uint16_t>(UnitsToHold(acquisition, 1024, kMaxTransferKilobytes));
}

PacketPlan PlanPackets(const Acquisition& acquisition, std::uint32_t transfer_bytes) {
    const std::uint32_t bytes_per_read =
        transfer_bytes * UnitsToHold(acquisition, transfer_bytes, kMaxTransfersPerRead);
    const std::uint32_t room_bytes = bytes_per_read - kPacketOverheadBytes;
    PacketPlan plan = acquisition.continuous
                          ? PacketPlan{.packet_count = 1,
                                       .items_per_packet = room_bytes / acquisition.item_bytes,
                                       .bytes_per_packet = room_bytes}
                          : SplitIntoPackets(acquisition.items, acquisition.item_bytes, room_bytes);
    plan.bytes_per_read = bytes_per_read;
    return plan;
}

PacketPlan SplitIntoPackets(std::uint64_t items, std::uint32_t item_bytes, std::uint32_t room_bytes) {
    const std::uint32_t room_items = room_bytes / item_bytes;
    const bool several = items > room_items;
    return {
        .packet_count = DivideRoundingUp(items, room_items),
        .total_items = items,
        .total_bytes = items * item_bytes,
        .items_per_packet = several ? room_items : static_cast<std::uint32_t>(items),
        .bytes_per_packet = several ? room_bytes : static_cast<std::uint32_t>(items * item_bytes),
    };
}

bool IsPlannedPacket(std::uint64_t items, std::uint64_t packet_count, std::uint64_t total_items,
                     std::uint32_t items_per_packet) {
    if (items == items_per_packet) return true;
    return packet_count > 1 && items == total_items - (packet_count - 1) * items_per_packet;
}

void WritePacketPlan(const PacketPlan& plan, RxHardwareConfig& record) {
    record.acquisition_samples = record.continuous != 0 ? plan.items_per_packet : plan.total_items;
    record.bytes_per_read = plan.bytes_per_read;
    record.payload_bytes = plan.bytes_per_packet;
}

std::uint32_t PacketMilliseconds(const RxHardwareConfig& record, std::uint32_t samples) {
    const std::int64_t sample_rate_hz = record.adc_clock_hz / 2;
    const double milliseconds = 1000.0 * record.decimation * samples / static_cast<double>(sample_rate_hz);
    return Truncate<std::uint32_t>(std::ceil(milliseconds));
}

}  // namespace vexo
