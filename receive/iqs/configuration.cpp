#include "receive/stream/configuration.hpp"

#include "receive/iqs/iq_stream.hpp"
#include "receive/stream/profile.hpp"
#include "support/clock.hpp"

namespace vexo {
namespace {

constexpr std::chrono::milliseconds kSettlingTime{60};

constexpr auto kCopyEzFields = [](const auto& from, auto& to) {
    CopySharedEzFields(from, to);
    to.SampleCount = from.SampleCount;
    to.DataFormat = from.DataFormat;
    to.IFGainRow = from.IFGainRow;
    to.NativeSampleRate = from.NativeSampleRate;
    to.Spare2 = from.Spare2;
};

void KeepApplied(const IQS_Profile& profile, const IQS_StreamInfo& info, IqsState& state) {
    state.profile = profile;
    state.info = info;
    state.configured = state.changed = true;
}

Status ConfigureVirtualSource(IqsState& state, const IQS_Profile& in, IQS_StreamInfo& info) {
    if (in.SampleCount > VirtualIqSource::kMaxSamples) return RC_InvalidConfiguration;
    IQS_Profile profile = in;
    if (in.DataFormat > IQDataFormat_Int32) profile.DataFormat = state.profile.DataFormat;

    IQS_StreamInfo block{};
    SetSampleRate(in.NativeSampleRate / std::max(in.Decimation, 1U), block);
    SetCounts(SplitIntoPackets(in.SampleCount, BytesPerIqPair(profile.DataFormat), UINT32_MAX), block);
    KeepApplied(profile, block, state);
    info.SamplesPerPacket = block.SamplesPerPacket;
    return RC_Ok;
}

Status ConfigureInstrument(DeviceCore& core, IqsState& state, const IQS_Profile& in, IQS_Profile& out,
                           IQS_StreamInfo& info) {
    VEXO_TRY(BeginSampledConfiguration(core.bus, in.TriggerMode, in.SampleCount));
    IQS_Profile profile = ResolveProfile(core, in, IQS_ClampProfile);

    state.configured = false;
    VEXO_TRY(IQS_BuildHardwareConfig(core, profile, core.rx_config, info));
    core.amplitude = {};
    const std::uint32_t packet_ms = PacketMilliseconds(core.rx_config, info.SamplesPerPacket);
    VEXO_TRY(
        PrepareStreamReads(core, in.TriggerMode, info.PacketCount, std::max(profile.BusTimeout, packet_ms)));

    SetSampleRate(profile.NativeSampleRate / profile.Decimation, info);
    VEXO_TRY(StartStream(core, in, profile, out));
    KeepApplied(out, info, state);
    if (core.traits.receiver.settles_after_iq_start) Sleep(kSettlingTime);
    return RC_Ok;
}

Status Configure(DeviceCore& core, IqsState& state, const IQS_Profile& in, IQS_Profile& out,
                 IQS_StreamInfo& info) {
    if (!core.traits.receiver.fitted || HasNaN(in) || AnyNaN(in.NativeSampleRate)) {
        return RC_InvalidConfiguration;
    }
    return core.bus.IsVirtual() ? ConfigureVirtualSource(state, in, info)
                                : ConfigureInstrument(core, state, in, out, info);
}

}  // namespace

void IQS_EZProfileDeInit(const DeviceCore& core, IQS_EZProfile& profile) {
    IQS_Profile defaults;
    IQS_ProfileDeInit(core, defaults);
    kCopyEzFields(defaults, profile);
}

Status ConfigureIqStream(DeviceCore& core, IqsState& state, const IQS_Profile& profile) {
    IQS_Profile applied{};
    IQS_StreamInfo info{};
    return Configure(core, state, profile, applied, info);
}

Status IQS_Configuration(DeviceCore& core, IqsState& state, const IQS_Profile& in, IQS_Profile& out,
                         IQS_StreamInfo& info) {
    const Status status = Configure(core, state, in, out, info);
    if (!state.configured) state.host_block_bytes.reset();
    VEXO_TRY(status);

    // On the virtual bus a host learns only the count, and goes by the format that it asked for.
    state.host_block_bytes =
        core.bus.IsVirtual() ? info.SamplesPerPacket * BytesPerIqPair(in.DataFormat) : info.BytesPerPacket;
    return RC_Ok;
}

Status IQS_EZConfiguration(DeviceCore& core, IqsState& state, const IQS_EZProfile& in, IQS_EZProfile& out,
                           IQS_StreamInfo& info) {
    IQS_Profile defaults;
    IQS_ProfileDeInit(core, defaults);
    return ConfigureFromEzProfile(defaults, in, out, kCopyEzFields, [&](const auto& request, auto& applied) {
        return IQS_Configuration(core, state, request, applied, info);
    });
}

}  // namespace vexo
