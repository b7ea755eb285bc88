#include "receive/det/power_detector.hpp"

#include <cmath>
#include <cstring>

#include "receive/stream/configuration.hpp"
#include "receive/stream/packet_plan.hpp"
#include "receive/stream/profile.hpp"

namespace vexo {
namespace {

constexpr auto kCopyEzFields = [](const auto& from, auto& to) {
    CopySharedEzFields(from, to);
    to.SampleCount = from.SampleCount;
    to.Detector = from.Detector;
    to.DetectionRatio = from.DetectionRatio;
    to.IFGainRow = from.IFGainRow;
};

float PointAt(Bytes payload, std::size_t index) {
    float point = 0;
    std::memcpy(&point, &payload[index * sizeof point], sizeof point);
    return point;
}

// A power that is no number is a damaged packet.
bool AllFinite(Bytes payload, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(PointAt(payload, i))) return false;
    }
    return true;
}

// Hosts take the logarithm, so a point of 0 becomes 1.
void CopyPoints(Bytes payload, std::span<float> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float point = PointAt(payload, i);
        points[i] = point == 0 ? 1 : point;
    }
}

}  // namespace

void DET_EZProfileDeInit(const DeviceCore& core, DET_EZProfile& profile) {
    DET_Profile defaults;
    DET_ProfileDeInit(core, defaults);
    kCopyEzFields(defaults, profile);
}

Status DET_Configuration(DeviceCore& core, DetState& state, const DET_Profile& in, DET_Profile& out,
                         DET_Info& info) {
    if (!core.traits.receiver.fitted || HasNaN(in)) return RC_InvalidConfiguration;
    VEXO_TRY(BeginSampledConfiguration(core.bus, in.TriggerMode, in.SampleCount));
    DET_Profile profile = ResolveProfile(core, in, DET_ClampProfile);

    VEXO_TRY(DET_BuildHardwareConfig(core, profile, core.rx_config, info));
    state.host_points = std::min(state.host_points, info.PointsPerPacket);
    const std::uint32_t packet_ms = PacketMilliseconds(core.rx_config, info.PointsPerPacket);
    VEXO_TRY(
        PrepareStreamReads(core, in.TriggerMode, info.PacketCount, std::max(profile.BusTimeout, packet_ms)));

    return StartStream(core, in, profile, out, [&] {
        core.amplitude = {};
        state.profile = out;
        state.info = info;
        state.host_points = info.PointsPerPacket;
    });
}

Status DET_EZConfiguration(DeviceCore& core, DetState& state, const DET_EZProfile& in, DET_EZProfile& out,
                           DET_Info& info) {
    DET_Profile defaults;
    DET_ProfileDeInit(core, defaults);
    return ConfigureFromEzProfile(defaults, in, out, kCopyEzFields, [&](const auto& request, auto& applied) {
        return DET_Configuration(core, state, request, applied, info);
    });
}

Status DET_GetPowerStream(DeviceCore& core, DetState& state, float* points, float& scale,
                          TriggerInfo& trigger, MeasAuxInfo& aux) {
    if (!state.profile) return RC_InvalidConfiguration;
    const DET_Profile& profile = *state.profile;

    Packet packet;
    VEXO_TRY(ReadPacketOfType(core, PacketType::kPowerDetector, packet));
    core.info = packet.info.device;
    core.state = packet.info.state;
    VEXO_TRY(StatusWord(core.state).Fault());

    const DetectorBlock& block = packet.info.detector;
    const std::size_t count =
        std::min<std::uint64_t>(block.point_count, packet.info.payload_bytes / sizeof(float));
    const DET_Info& planned = state.info;
    if (count > state.host_points ||
        !IsPlannedPacket(count, planned.PacketCount, planned.TotalPoints, planned.PointsPerPacket) ||
        !std::isfinite(block.peak) || !AllFinite(packet.body, count)) {
        return RC_PacketMismatch;
    }
    // A calibration that is far off at this frequency can leave no scale.
    const float found_scale =
        state.scale.Update(core, profile.IFGainRow, profile.IFGainColumn, 1 / kWideUnitsPerCount);
    if (!IsUsableScale(found_scale)) return RC_PacketMismatch;
    CopyPoints(packet.body, {points, count});
    scale = found_scale;
    trigger = packet.info.trigger;
    VEXO_TRY(PacketStatus(core.state));

    aux.PeakIndex = block.peak_index;
    // As with the points, a peak of 0 counts as 1.
    const double peak = block.peak == 0 ? 1 : block.peak;
    aux.PeakLevel = static_cast<float>(LevelDbm(peak * peak, scale));
    DescribePacket(packet.info, aux);
    return RC_Ok;
}

}  // namespace vexo
