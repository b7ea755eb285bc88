#include "receive/stream/reading.hpp"

#include <cmath>

#include "receive/common/fft_order.hpp"
#include "receive/rta/level_codes.hpp"
#include "receive/rta/real_time_spectrum.hpp"
#include "receive/stream/packet_plan.hpp"

namespace vexo {
namespace {

// 0 if the packet does not say.
std::uint64_t PointsPerLine(const RealTimeBlock& block) {
    if (block.bins_per_point == 0) return 0;
    const bool pairs = block.bin_detector == static_cast<std::uint32_t>(BinDetectorCode::kPeakSamplePair);
    return std::uint64_t{block.valid_bins / block.bins_per_point} * (pairs ? 2 : 1);
}

void DeliverLevels(const PacketInfo& packet, std::uint32_t points, RtaState& state, const RtaOutputs& out) {
    const RealTimeBlock& block = packet.real_time;
    const std::uint32_t peak_point = block.peak_index % points;
    out.aux.PeakIndex = block.peak_index - peak_point + SwappedPosition(peak_point, points / 2);
    out.aux.PeakLevel =
        static_cast<float>(block.peak_code * double{kDbPerLevelCode} + state.level_offset_dbm);
    DescribePacket(packet, out.aux);
    out.trigger = packet.trigger;
    out.plot = {.LevelStep = kDbPerLevelCode,
                .LevelOffset = state.level_offset_dbm,
                .FrameIndex = state.packets_delivered++};
}

// `bitmap` may be null.
Status DeliverPacket(DeviceCore& core, RtaState& state, const Packet& packet, const RtaOutputs& out,
                     std::uint16_t* bitmap) {
    core.state = packet.info.state;
    VEXO_TRY(StatusWord(core.state).Fault());

    const RtaLinePlan& plan = state.lines;
    const std::uint64_t points = PointsPerLine(packet.info.real_time);
    if (points == 0 || points != plan.points_per_line || points > state.host_room->points_per_line) {
        return RC_PacketMismatch;
    }
    const std::size_t lines = packet.info.payload_bytes / points;
    if (lines > state.host_room->lines ||
        !IsPlannedPacket(lines, plan.packets_per_frame, plan.lines_per_frame, plan.lines_per_packet)) {
        return RC_PacketMismatch;
    }

    if (!core.amplitude.BypassesAmplitude() && core.amplitude.Follow(core.state.Temperature)) {
        state.level_offset_dbm = LevelOffsetDbm(core.calibration, core.state);
    }
    // A calibration that is far off at this frequency can leave no level.
    if (!std::isfinite(state.level_offset_dbm)) return RC_PacketMismatch;
    const MutableBytes spectrum(out.spectrum, lines * points);
    for (std::size_t start = 0; start < spectrum.size(); start += points) {
        const Bytes line = packet.body.subspan(start, points);
        SwapHalves(line, spectrum.subspan(start, points));
        if (bitmap != nullptr) CountCodes(line, bitmap);
    }
    DeliverLevels(packet.info, static_cast<std::uint32_t>(points), state, out);
    return PacketStatus(core.state);
}

Status ReadPacket(DeviceCore& core, const RtaState& state, Packet& packet) {
    if (!state.host_room) return RC_InvalidConfiguration;
    return ReadPacketOfType(core, PacketType::kRealTimeSpectrum, packet);
}

}  // namespace

Status RTA_GetRealTimeSpectrum(DeviceCore& core, RtaState& state, const RtaOutputs& out,
                               std::uint16_t* bitmap) {
    Packet packet;
    VEXO_TRY(ReadPacket(core, state, packet));
    return DeliverPacket(core, state, packet, out, bitmap);
}

Status RTA_GetRealTimeSpectrum_Raw(DeviceCore& core, RtaState& state, const RtaOutputs& out) {
    Packet packet;
    VEXO_TRY(ReadPacket(core, state, packet));
    core.info = packet.info.device;
    return DeliverPacket(core, state, packet, out, nullptr);
}

}  // namespace vexo
