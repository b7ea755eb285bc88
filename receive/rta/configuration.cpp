#include "receive/stream/configuration.hpp"

#include "core/device/table_download.hpp"
#include "receive/rta/level_codes.hpp"
#include "receive/rta/mask.hpp"
#include "receive/rta/real_time_spectrum.hpp"
#include "receive/stream/profile.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kTransferKb = 1;

constexpr auto kCopyEzFields = [](const auto& from, auto& to) {
    CopySharedEzFields(from, to);
    to.RBW = from.RBW;
    to.VBW = from.VBW;
    to.RBWMode = from.RBWMode;
    to.VBWMode = from.VBWMode;
    to.Window = from.Window;
    to.FrameCountMode = from.FrameCountMode;
    to.FrameCountParam = from.FrameCountParam;
    to.FrameDetector = from.FrameDetector;
    to.TraceDetectorEnable = from.TraceDetectorEnable;
    to.TraceDetector = from.TraceDetector;
    to.TraceRatio = from.TraceRatio;
    to.FrameTime = from.FrameTime;
};

RtaRoom SmallerOf(const RtaRoom& one, const RtaRoom& other) {
    return {.points_per_line = std::min(one.points_per_line, other.points_per_line),
            .lines = std::min(one.lines, other.lines),
            .fft_size = std::min(one.fft_size, other.fft_size)};
}

RtaLinePlan PlanOfLines(const RTA_Profile& profile, const RxHardwareConfig& record,
                        const RTA_FrameInfo& info) {
    RtaLinePlan plan{.points_per_line = info.PointsPerLine,
                     .lines_per_packet = info.LinesPerPacket,
                     .packets_per_frame = info.PacketsPerFrame};
    if (profile.TriggerMode != TriggerMode_Continuous) {
        const auto settings = record.Load<RealTimeSettings>();
        const FrameCombining& combining = settings.combining;
        const std::uint64_t line_samples =
            std::uint64_t{settings.fft_size} * combining.average_count * combining.frame_count;
        plan.lines_per_frame = record.acquisition_samples / line_samples;
    }
    return plan;
}

// Another mode's record has other things where the bins are looked up.
bool CanDrawMask(const RtaState& state, const RxHardwareConfig& record) {
    return state.host_room && record.output_kind == OutputKind::kRealTimeSpectrum &&
           record.Load<RealTimeSettings>().fft_size <= state.host_room->fft_size;
}

}  // namespace

void RTA_EZProfileDeInit(const DeviceCore& core, RTA_EZProfile& profile) {
    RTA_Profile defaults;
    RTA_ProfileDeInit(core, defaults);
    kCopyEzFields(defaults, profile);
    profile.VBW = 100e3;
    profile.FrameDetector = FrameDetector_Last;
}

Status RTA_Configuration(DeviceCore& core, RtaState& state, const RTA_Profile& in, RTA_Profile& out,
                         RTA_FrameInfo& info) {
    if (!core.traits.receiver.fitted || HasNaN(in) ||
        AnyNaN(in.RBW, in.VBW, in.FrameCountParam, in.FrameTime)) {
        return RC_InvalidConfiguration;
    }
    VEXO_TRY(BeginStreamConfiguration(core.bus, kTransferKb, kRtaPacketSize));
    RTA_Profile profile = ResolveProfile(core, in, RTA_ClampProfile);

    VEXO_TRY(RTA_BuildHardwareConfig(core, profile, core.rx_config, info));
    const RtaRoom room{
        .points_per_line = info.PointsPerLine, .lines = info.LinesPerPacket, .fft_size = info.FFTSize};
    if (state.host_room) state.host_room = SmallerOf(*state.host_room, room);
    const auto packet_ms = Truncate<std::uint32_t>(std::ceil(1000 * info.PacketTime));
    VEXO_TRY(PrepareStreamReads(core, in.TriggerMode, info.PacketsPerFrame,
                                std::max(profile.BusTimeout, packet_ms)));
    VEXO_TRY(RefreshDeviceState(core));
    FollowIfTemperature<RealTimeSettings>(core);
    core.amplitude = {};

    const RtaLinePlan lines = PlanOfLines(profile, core.rx_config, info);
    return StartStream(core, in, profile, out, [&] { state = {.host_room = room, .lines = lines}; });
}

Status RTA_EZConfiguration(DeviceCore& core, RtaState& state, const RTA_EZProfile& in, RTA_EZProfile& out,
                           RTA_FrameInfo& info) {
    RTA_Profile defaults;
    RTA_ProfileDeInit(core, defaults);
    return ConfigureFromEzProfile(defaults, in, out, kCopyEzFields, [&](const auto& request, auto& applied) {
        return RTA_Configuration(core, state, request, applied, info);
    });
}

Status RTA_SpectrumMaskTrigger_SetMask(DeviceCore& core, RtaState& state,
                                       std::span<const double> frequencies_hz,
                                       std::span<const float> levels_dbm, double* mask_frequencies_hz,
                                       float* mask_levels_dbm) {
    if (!CanDrawMask(state, core.rx_config)) return RC_InvalidConfiguration;
    VEXO_TRY(CheckMaskPoints(frequencies_hz, levels_dbm));
    VEXO_TRY(RefreshDeviceState(core));
    core.amplitude.Store(core.state.Temperature);
    state.level_offset_dbm = LevelOffsetDbm(core.calibration, core.state);

    const SpectrumMask mask = DrawMask(core.rx_config, frequencies_hz, levels_dbm);
    std::ranges::copy(mask.frequencies_hz, mask_frequencies_hz);
    std::ranges::copy(mask.levels_dbm, mask_levels_dbm);
    return SendRxInstruction_MultiPackets96(core.bus, InstructionCode::Device_UpdateSpectrumMask,
                                            EncodeMask(mask, state.level_offset_dbm));
}

}  // namespace vexo
